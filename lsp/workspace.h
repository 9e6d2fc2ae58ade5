// What the server knows: the open documents, the programs they belong to
// (from the client's settings, or each document alone) and the last
// assembly of each program.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "program_run.h"
#include "text_positions.h"

namespace lsp {

struct document {
    std::string uri;
    std::string path; // the name the assembler opens it by
    std::string text;
};

// A program of the settings: its sources in order, and its option words.
struct program_setting {
    std::vector<std::string> sources; // as the settings name them
    std::vector<std::string> words;
};

struct program {
    std::vector<std::string> sources; // as the assembler opens them
    std::vector<std::string> words;
    bool stale = true;
    program_results results;
    std::vector<std::string> file_keys;          // file_key of each of results.files
    std::vector<std::vector<std::size_t>> lines; // per file, per line: its index in results.lines
    std::set<std::string> published;             // URIs that were last given diagnostics

    int file_of_key(const std::string &key) const;
    // The line's text as the assembler read it, nullptr where it read none.
    const found_line *line_at(int file, std::int64_t line) const;
};

class workspace {
  public:
    explicit workspace(const char *program_name) : program_name_(program_name) {}

    position_encoding encoding = position_encoding::utf16;

    // The folder relative names in the settings start from; "" for the
    // current folder.
    void set_root(const std::string &folder) { root_ = folder; }
    void set_settings(const std::vector<program_setting> &programs,
                      const std::vector<std::string> &words);

    void open(const std::string &uri, const std::string &text);
    void close(const std::string &uri);
    const document *find_document(const std::string &uri) const;

    // The program a document belongs to, made when there is none; its id.
    std::string program_of(const std::string &uri);
    program &get(const std::string &id) { return programs_.at(id); }
    std::vector<std::string> program_ids() const;
    // Every program is to be assembled again.
    void mark_all_stale();
    // Assembles the program again if anything changed since the last time.
    program &current(const std::string &id);

    // The URI of a file of a program's results.
    std::string uri_of(const program &p, int file) const;
    // The text of a line of a file, the open document's where it is open.
    std::string line_text(const program &p, int file, std::int64_t line) const;

  private:
    std::string absolute(const std::string &name) const;
    std::vector<std::string> absolute_words(const std::vector<std::string> &words) const;

    const char *program_name_;
    std::string root_;
    std::vector<program_setting> settings_;
    std::vector<std::string> words_;
    std::map<std::string, document> documents_; // by file_key of the path
    std::map<std::string, program> programs_;
};

} // namespace lsp
