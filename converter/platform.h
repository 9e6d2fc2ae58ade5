// The few system services srec-bin uses. Nothing else in the converter knows
// the system: each system has its own platform_*.cpp (POSIX, Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// An open file; no_file where none could be opened.
using file_handle = std::intptr_t;
constexpr file_handle no_file = -1;

// Two names that lead to one file, through links of any kind, give one identity.
struct file_identity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
};

inline bool operator<(const file_identity &a, const file_identity &b) {
    return a.volume != b.volume ? a.volume < b.volume : a.index < b.index;
}

// The length of the folder part of name, up to and including its last '/' or
// '\' (or, on Windows, a drive's "C:"); the file's own name follows it.
std::size_t folder_length(const std::string &name);

// The identity of the file that name leads to, links followed, and whether it
// is a folder; false when nothing is there.
bool identify(const char *name, file_identity &identity, bool &folder);

// An existing file opened for reading; a folder is refused. no_file on a
// failure.
file_handle open_for_reading(const char *name);

// The number of bytes read, 0 at the end, -1 on a read error.
std::ptrdiff_t read_some(file_handle file, void *buffer, std::size_t size);

// All of the bytes or false, with errno telling why.
bool write_all(file_handle file, const void *bytes, std::size_t size);

// False when the system reports that written data may be lost.
bool close_file(file_handle file);

// A new, empty file made for writing in the folder of name, under a hidden
// name of its own that is sure not to exist yet, with the permissions of any
// newly created file. There is at most one such temporary at a time; until it
// is renamed or removed, a stop by a signal removes it (set_up_process).
file_handle create_temporary(const std::string &name);

// Puts the (closed) temporary in the place of name, replacing what is there,
// a link included, without following it; false with errno telling why.
bool rename_temporary(const std::string &name);

// Removes the temporary, if there is one.
void remove_temporary();

// Called first in main: no standard stream is left closed (the number would
// go to an image, and messages into it), a closed pipe or the file-size limit
// is a failed write rather than death, and an interrupt, termination or
// hang-up removes the temporary before it stops the program as usual. False
// when the standard streams cannot be made safe.
bool set_up_process();

} // namespace platform
