// A source file read as DOS text, line by line, into src_line.
#pragma once

#include "dos_text_reader.h"
#include "system.h"

struct source_reader {
    // The open source, no_file between files.
    sys::file_handle file = sys::no_file;
    // At most 511 characters of a line are kept (src_line_size - 1).
    sys::dos_text_reader lines{511};
    // The last line read had more than src_line holds; the rest was skipped.
    bool line_too_long = false;
    // The source is the host's text, not a file; what tells it apart.
    bool in_memory = false;
    sys::file_identity memory_identity;
};

// The host's text of that name where it has one, else the file; false when
// the name cannot be opened or is not a regular file.
bool open_source(const char *name, sys::file_identity &identity);
// The open source as it is now; false when the system cannot tell.
bool identify_source(sys::file_identity &identity);
void close_source();
// Reads the next line into src_line; false when the file has nothing more.
// A read error is a fatal stop.
bool read_source_line();
