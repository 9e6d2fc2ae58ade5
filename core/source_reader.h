// A source file read as DOS text, line by line: CR bytes vanish, 0x1A ends
// the file.
#pragma once

#include <cstddef>

#include "platform.h"

struct source_reader {
    // The open source, no_file between files.
    platform::file_handle file = platform::no_file;
    std::size_t pos = 0; // next unread byte of buf
    std::size_t len = 0; // bytes of buf filled by the last read
    bool at_end = false; // end of file or 0x1A seen
    // Where the next CR, NUL and 0x1A of buf stand, len when there is none,
    // and the first of them; a place before pos is out of date.
    std::size_t next_cr = 0, next_nul = 0, next_sub = 0, next_special = 0;
    // The last line read had more than src_line holds; the rest was skipped.
    bool line_too_long = false;
    char buf[1 << 16];
};

// False when the name cannot be opened or is not a regular file.
bool open_source(const char *name, platform::file_identity &identity);
// The open source as it is now; false when the system cannot tell.
bool identify_source(platform::file_identity &identity);
void close_source();
// Reads the next line into src_line; false when the file has nothing more.
// A read error is a fatal stop.
bool read_source_line();
