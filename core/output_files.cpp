// The files that option words name: the object's own name (o=FILE), and the
// dependency (dep=), symbol (sym=), NoICE (noi=) and map (map=) files
// written beside it. Each is written whole to a temporary in its folder,
// left pending, and renamed into place with the object in the run's one
// commit (commit_outputs) only when the run succeeds, so that a failed run
// leaves earlier ones as they were.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "assembler.h"
#include "system.h"

namespace {

// A file that an option word names besides the object: the word's start,
// where the run keeps the name, what messages call the file, the message of
// a failed write, and its text.
struct output_word {
    const char *prefix;
    std::string assembler_state::*name;
    const char *kind;
    const char *write_failure;
    std::string (*text)();
};

const output_word output_words[] = {
    {"dep=", &assembler_state::dependency_name, "dependency", "Error writing dependency file",
     dependency_rules},
    {"sym=", &assembler_state::symbol_file_name, "symbol", "Error writing symbol file",
     symbol_file_text},
    {"noi=", &assembler_state::noice_file_name, "NoICE", "Error writing NoICE file",
     noice_file_text},
    {"map=", &assembler_state::map_file_name, "map", "Error writing map file", line_map_text},
};

constexpr char object_prefix[] = "o=";

// The name that word gives after prefix, or nullptr; an empty one is no
// name, and the word is then unknown.
const char *named_by(const char *word, const char *prefix) {
    std::size_t length = std::strlen(prefix);
    if (std::strncmp(word, prefix, length) != 0 || word[length] == '\0') return nullptr;
    return word + length;
}

char lower_case(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char other_case(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return lower_case(c);
}

// Whether the file system of the first source ignores case: its own name
// with every letter in the other case leads to the source itself. The
// outputs mostly lie in its folder.
bool names_ignore_case() {
    if (state.source_count < 1) return false;
    const std::string source = state.arg_list[1];
    std::string flipped = source;
    auto own_start = flipped.begin() + static_cast<std::ptrdiff_t>(sys::folder_length(source));
    std::transform(own_start, flipped.end(), own_start, other_case);
    if (flipped == source) return false;
    sys::file_identity original, other;
    bool is_folder = false;
    return sys::identify(source.c_str(), original, is_folder) &&
           sys::identify(flipped.c_str(), other, is_folder) && sys::same_file(original, other);
}

// Where a file goes: its folder as the file system knows it when it can be
// found (so that two ways to one folder are one) and as written otherwise,
// and its own name, in lower case where names ignore case.
using file_place = std::tuple<bool, std::uint64_t, std::uint64_t, std::string, std::string>;

file_place place_of(const std::string &name, bool ignore_case) {
    std::size_t own_start = sys::folder_length(name);
    std::string folder_text = name.substr(0, own_start), own_name = name.substr(own_start);
    sys::file_identity folder;
    bool is_folder = false;
    bool folder_known = sys::identify((folder_text + ".").c_str(), folder, is_folder);
    if (folder_known) folder_text.clear();
    if (ignore_case) std::transform(own_name.begin(), own_name.end(), own_name.begin(), lower_case);
    return {folder_known, folder.volume, folder.index, folder_text, own_name};
}

// An output never takes the place of a file the run reads, through a link
// neither.
void refuse_sources(const std::string &name, const std::vector<sys::file_identity> &sources) {
    sys::file_identity target;
    bool is_folder = false;
    if (!sys::identify(name.c_str(), target, is_folder)) return;
    for (const sys::file_identity &source : sources)
        if (sys::same_file(source, target))
            diag_fatal(("Output file " + name + " is a source").c_str());
}

} // namespace

void take_output_names(int first_option, int argc, char **argv) {
    for (int i = first_option; i < argc; ++i) {
        const char *word = i == first_option ? argv[i] + 1 : argv[i];
        if (const char *name = named_by(word, object_prefix)) {
            state.object_name = name;
            state.object_named = true;
        }
        for (const output_word &output : output_words)
            if (const char *name = named_by(word, output.prefix)) state.*output.name = name;
    }
    state.lines.wanted = !state.noice_file_name.empty() || !state.map_file_name.empty();
    state.lines.keep_places = !state.map_file_name.empty();
    // Line 0, before the first line of any file: the command line.
    if (state.lines.keep_places) state.lines.places.emplace_back();
}

bool is_output_option(const char *word) {
    if (named_by(word, object_prefix) != nullptr) return true;
    for (const output_word &output : output_words)
        if (named_by(word, output.prefix) != nullptr) return true;
    return false;
}

// The object named after its first source keeps the check it always had
// ("Can't create object file").
void check_output_names() {
    std::vector<sys::file_identity> sources;
    for (int i = 1; i <= state.source_count; ++i) {
        sys::file_identity source;
        bool is_folder = false;
        if (sys::identify(state.arg_list[i], source, is_folder)) sources.push_back(source);
    }
    std::vector<const std::string *> names = {&state.object_name};
    if (state.object_named) refuse_sources(state.object_name, sources);
    for (const output_word &output : output_words) {
        const std::string &name = state.*output.name;
        if (name.empty()) continue;
        refuse_sources(name, sources);
        names.push_back(&name);
    }
    bool ignore_case = names_ignore_case();
    std::vector<file_place> places;
    for (const std::string *name : names) {
        file_place place = place_of(*name, ignore_case);
        if (std::find(places.begin(), places.end(), place) != places.end())
            diag_fatal(("Two outputs are named " + *name).c_str());
        places.push_back(place);
    }
}

// Included files are known only now, so the outputs are held against every
// file the run read once more.
void write_output_files() {
    std::vector<sys::file_identity> read;
    for (const source_record &record : state.source.records)
        read.push_back(record.identity);
    if (state.object_named) refuse_sources(state.object_name, read);
    for (const output_word &output : output_words) {
        const std::string &name = state.*output.name;
        if (name.empty()) continue;
        refuse_sources(name, read);
        std::string cannot_create = std::string("Can't create ") + output.kind + " file";
        sys::file_identity existing;
        bool is_folder = false;
        if (sys::identify(name.c_str(), existing, is_folder) && is_folder)
            diag_fatal(cannot_create.c_str(), EISDIR);
        std::string text = output.text();
        sys::file_handle file = sys::create_temporary(name, sys::temporary_kind::assembler);
        if (file == sys::no_file) diag_fatal(cannot_create.c_str(), errno);
        if (!sys::write_all(file, text.data(), text.size(), sys::empty_write::no_space) ||
            !sys::confirm_written(file))
            diag_fatal(output.write_failure, errno);
    }
}

const char *write_failure_message(const std::string &name) {
    for (const output_word &output : output_words)
        if (name == state.*output.name) return output.write_failure;
    return "Error writing object file";
}
