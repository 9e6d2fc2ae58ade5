/*
 * Maps open documents to programs and reassembles a program only when its results are out of date.
 * Opening or closing a document marks every program stale. The next call of current then runs the
 * assembler, with open texts standing in for the files, and rebuilds the indexes that file_of_key,
 * line_at, uri_of and line_text read. Documents and files are matched by file_key, so program_of
 * can tell from the last assembly which program read a document.
 */
#include "workspace.h"

#include <filesystem>

namespace lsp {

int program::file_of_key(const std::string &key) const {
    for (std::size_t i = 0; i < file_keys.size(); ++i)
        if (file_keys[i] == key) return static_cast<int>(i);
    return -1;
}

const found_line *program::line_at(int file, std::int64_t line) const {
    if (file < 0 || static_cast<std::size_t>(file) >= lines.size() || line < 1) return nullptr;
    const std::vector<std::size_t> &of_file = lines[static_cast<std::size_t>(file)];
    if (static_cast<std::size_t>(line) > of_file.size()) return nullptr;
    return &results.lines[of_file[static_cast<std::size_t>(line - 1)]];
}

std::string workspace::absolute(const std::string &name) const {
    std::filesystem::path path(name);
    if (path.is_absolute()) return name;
    if (!root_.empty()) return (std::filesystem::path(root_) / path).generic_string();
    return std::filesystem::absolute(path).generic_string();
}

// Include folders of the settings are found from the root too, not from
// wherever the server was started.
std::vector<std::string> workspace::absolute_words(const std::vector<std::string> &words) const {
    std::vector<std::string> result;
    // A bare "i=" names no folder and passes unchanged, as does a word of any other kind.
    for (const std::string &word : words)
        result.push_back(word.compare(0, 2, "i=") == 0 && word.size() > 2
                             ? "i=" + absolute(word.substr(2))
                             : word);
    return result;
}

void workspace::set_settings(const std::vector<program_setting> &programs,
                             const std::vector<std::string> &words) {
    settings_ = programs;
    words_ = words;
    // This also drops the programs made for single documents, so program_of makes them anew with
    // the new words_. References to earlier programs end here.
    programs_.clear();
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        program &p = programs_["program " + std::to_string(i)];
        for (const std::string &source : settings_[i].sources)
            p.sources.push_back(absolute(source));
        p.words = absolute_words(settings_[i].words);
    }
}

void workspace::open(const std::string &uri, const std::string &text) {
    std::string path = path_of_uri(uri);
    if (path.empty()) path = uri;
    documents_[file_key(path)] = document{uri, path, text};
    // Any program may read this file, as a source or through another file, so none keeps its
    // results.
    mark_all_stale();
}

void workspace::close(const std::string &uri) {
    std::string path = path_of_uri(uri);
    documents_.erase(file_key(path.empty() ? uri : path));
    mark_all_stale();
}

const document *workspace::find_document(const std::string &uri) const {
    std::string path = path_of_uri(uri);
    auto found = documents_.find(file_key(path.empty() ? uri : path));
    return found != documents_.end() ? &found->second : nullptr;
}

std::string workspace::program_of(const std::string &uri) {
    std::string path = path_of_uri(uri);
    if (path.empty()) path = uri;
    const std::string key = file_key(path);
    // Named sources come first, since they are known before any assembly. The map orders ids as
    // text: "program 10" is tried before "program 2".
    for (auto &[id, p] : programs_) {
        if (id.compare(0, 8, "program ") != 0) continue;
        for (const std::string &source : p.sources)
            if (file_key(source) == key) return id;
    }
    // file_keys is filled by current, so a file that is not a listed source is found only after
    // its program was assembled. Stale programs still answer from their last assembly.
    for (auto &[id, p] : programs_)
        if (id.compare(0, 8, "program ") == 0 && p.file_of_key(key) >= 0) return id;
    for (auto &[id, p] : programs_)
        if (p.file_of_key(key) >= 0) return id;
    const std::string id = "file " + key;
    if (programs_.find(id) == programs_.end()) {
        program &p = programs_[id];
        p.sources = {path};
        p.words = absolute_words(words_);
    }
    return id;
}

std::vector<std::string> workspace::program_ids() const {
    std::vector<std::string> ids;
    for (const auto &entry : programs_)
        ids.push_back(entry.first);
    return ids;
}

void workspace::mark_all_stale() {
    for (auto &entry : programs_)
        entry.second.stale = true;
}

program &workspace::current(const std::string &id) {
    program &p = programs_.at(id);
    if (!p.stale) return p;
    // The callback gives the assembler the open document's text, or nullptr for a name that is not
    // open.
    p.results = assemble_in_memory(
        program_name_, p.sources, p.words, [this](const std::string &name) -> const std::string * {
            auto found = documents_.find(file_key(name));
            return found != documents_.end() ? &found->second.text : nullptr;
        });
    p.file_keys.clear();
    for (const std::string &name : p.results.files)
        p.file_keys.push_back(file_key(name));
    p.lines.assign(p.results.files.size(), {});
    for (std::size_t i = 0; i < p.results.lines.size(); ++i) {
        const found_line &line = p.results.lines[i];
        if (line.where.file < 0) continue;
        std::vector<std::size_t> &of_file = p.lines[static_cast<std::size_t>(line.where.file)];
        if (static_cast<std::int64_t>(of_file.size()) == line.where.line - 1) of_file.push_back(i);
    }
    p.stale = false;
    return p;
}

// A file outside the results, -1 included, makes at throw.
std::string workspace::uri_of(const program &p, int file) const {
    const std::string &key = p.file_keys.at(static_cast<std::size_t>(file));
    auto found = documents_.find(key);
    return found != documents_.end() ? found->second.uri : uri_of_path(key);
}

std::string workspace::line_text(const program &p, int file, std::int64_t line) const {
    if (file >= 0 && static_cast<std::size_t>(file) < p.file_keys.size()) {
        auto found = documents_.find(p.file_keys[static_cast<std::size_t>(file)]);
        if (found != documents_.end()) {
            std::vector<std::string_view> lines = split_lines(found->second.text);
            if (line >= 1 && static_cast<std::size_t>(line) <= lines.size())
                return std::string(lines[static_cast<std::size_t>(line - 1)]);
        }
    }
    // Reached when the file is not open, or its open text has no such line; the result is empty if
    // the assembly read none either.
    const found_line *read = p.line_at(file, line);
    return read != nullptr ? read->text : std::string();
}

} // namespace lsp
