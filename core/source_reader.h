// A source file read as DOS text, line by line: CR bytes vanish, 0x1A ends
// the file.
#pragma once

#include <cstddef>

struct source_reader {
    int fd = -1;         // the open source, -1 between files
    std::size_t pos = 0; // next unread byte of buf
    std::size_t len = 0; // bytes of buf filled by the last read
    bool at_end = false; // end of file or 0x1A seen
    char buf[1 << 16];
};

// False when the file cannot be opened or is a directory.
bool open_source(const char *name);
void close_source();
// Reads the next line into src_line; false when the file has nothing more.
bool read_source_line();
