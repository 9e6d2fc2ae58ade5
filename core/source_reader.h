// The files being read, as DOS text, line by line into src_line: a named
// source at the bottom, the files it includes above it, the innermost on
// top. Every file is opened here and nowhere else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content_hash.h"
#include "dos_text_reader.h"
#include "system.h"

// A file as pass 1 opened and read it, for pass 2 to open the same file and
// find it unchanged; in the order pass 1 opened them.
struct source_record {
    std::string name; // as opened: the argument, or a folder joined with the include's name
    bool included = false;
    sys::file_identity identity;
    std::int64_t lines = 0;
    std::uint64_t hash = 0; // of all its bytes
    std::uint64_t size = 0;
};

// An open file of the stack.
struct open_source {
    sys::file_handle file = sys::no_file;
    const std::string *text = nullptr; // the host's text in place of a file
    std::size_t record = 0;            // its place in source_reader::records
    std::int64_t line = 0;             // lines read in this file
};

// What reads the open file of one depth: kept from file to file for its
// buffer, and in a place of its own, so the reader's note of where the hash
// lives holds while the stack grows.
struct depth_reader {
    sys::dos_text_reader lines{511}; // src_line_size - 1 characters kept
    sys::content_hash bytes_read;    // every byte read from the file
};

// The longest chain of open files, the named source included.
constexpr std::size_t max_open_sources = 16;

struct source_reader {
    std::vector<open_source> open;
    std::vector<std::unique_ptr<depth_reader>> readers; // one for each depth
    // The reader of the innermost file, at hand for each line.
    depth_reader *innermost = nullptr;
    std::vector<source_record> records;
    std::size_t next_record = 0; // pass 2: the record the next opening takes
    // The folders of the option words i=DIR, in their order.
    std::vector<std::string> include_folders;
    // The last line read had more than src_line holds; the rest was skipped.
    bool line_too_long = false;
};

// Starts a pass: pass 2 opens the files that pass 1 recorded, in order.
void start_source_pass();
// Opens a named source; false when it cannot be opened or is not a regular
// file. In pass 2 a file unlike pass 1's is a fatal stop.
bool open_named_source(const char *name);

enum class include_outcome { opened, not_found, loop, too_deep };
// Opens the file an include names, above the file being read.
include_outcome open_included_source(const std::string &name);

// The innermost open file and its record.
const open_source &current_source();
const source_record &record_of(const open_source &source);
// The name as it was opened.
const std::string &current_source_name();

// Closes the innermost file. In pass 2 a file unlike pass 1's, or one that
// changed meanwhile, is a fatal stop.
void close_source();
// Closes every file without a check: the run is over.
void close_all_sources();
// Reads the next line of the innermost file into src_line; false at its end.
// A read error is a fatal stop.
bool read_source_line();
