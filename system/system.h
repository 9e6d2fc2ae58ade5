// The few system services the three programs use: files by name and by
// handle, the hidden temporary an output is written to, the private scratch
// file, and the process's standard streams and signals. Nothing outside this
// folder knows the system: each system has its own system_*.cpp (POSIX,
// Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sys {

// An open file; no_file where none could be opened.
using file_handle = std::intptr_t;
constexpr file_handle no_file = -1;

// What tells one file from another (volume and index: two names that lead to
// one file, through links of any kind, give the same), and one state of a
// file from a later one (size, time of the last change and, on POSIX
// systems, the time of the last change of its inode, which no one can set
// back as they can the other time).
struct file_identity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0; // 0 where the system keeps no such time
};

inline bool same_file(const file_identity &a, const file_identity &b) {
    return a.volume == b.volume && a.index == b.index;
}
inline bool same_file_state(const file_identity &a, const file_identity &b) {
    return same_file(a, b) && a.size == b.size && a.modified_ns == b.modified_ns &&
           a.changed_ns == b.changed_ns;
}
// Orders files as same_file tells them apart, so a sorted list of them can be
// searched.
inline bool operator<(const file_identity &a, const file_identity &b) {
    return a.volume != b.volume ? a.volume < b.volume : a.index < b.index;
}

// The length of the folder part of name, up to and including its last '/' or
// '\' (or, on Windows, a drive's "C:"); the file's own name follows it.
std::size_t folder_length(const std::string &name);

// A name that stands for itself wherever it is used from: from the root of
// the file system (and on Windows from a drive's root, or a drive's
// current folder, "C:prog.asm").
bool is_absolute(const std::string &name);

// What open_for_reading accepts.
enum class readable {
    // A file on a disk only, opened without ever blocking: a FIFO with no
    // writer must not hang the run.
    regular_files,
    // Anything the system opens for reading (a FIFO waits for its writer)
    // but a folder.
    all_but_folders,
};

// An existing file opened for reading; no_file when the name cannot be
// opened or names what is not accepted.
file_handle open_for_reading(const char *name, readable accepted);

// The identity of an open file; false when the system cannot tell.
bool identify_open_file(file_handle file, file_identity &identity);

// The identity of the file that name leads to, links followed, and whether it
// is a folder; false when nothing is there.
bool identify(const char *name, file_identity &identity, bool &folder);

// The number of bytes read, 0 at the end, -1 on a read error with errno set.
std::ptrdiff_t read_some(file_handle file, void *buffer, std::size_t size);

// What errno says after a write that the system took without writing a byte.
// On Windows it is always ENOSPC.
enum class empty_write {
    no_space,        // ENOSPC
    errno_unchanged, // whatever errno held before
};

// All of the bytes or false, with errno telling why.
bool write_all(file_handle file, const void *bytes, std::size_t size, empty_write told_as);

// Text for a person, as write_all with empty_write::no_space, except that
// each line feed goes out as the system's line end (CR LF on Windows).
bool write_text(file_handle file, const void *text, std::size_t size);

bool rewind_file(file_handle file);

// False when the system reports that written data may be lost.
bool close_file(file_handle file);

// The process's standard input, output and error, which the program never
// closes; bytes read from standard input come as they were sent.
file_handle standard_input();
file_handle standard_output();
file_handle standard_error();

// A file for reading and writing that belongs to this run alone, in the
// current folder; the system removes it when it is closed or the process
// ends, however abruptly, so it is never left behind. no_file on a failure,
// with errno set.
file_handle create_private_file();

// How the temporary's own name goes on after its prefix.
enum class temporary_naming {
    // The process number and a counter: unique among the runs of a machine,
    // the counter stepping past files that an ended run of the same number
    // left.
    numbered,
    // Ten random letters and digits, drawn again on a clash.
    random,
};

// A new, empty file made for writing in the folder of name, under a hidden
// name of its own that begins with prefix and is sure not to exist yet, with
// the permissions of any newly created file. A run may hold up to
// max_temporaries of them at once, one for each output name; until one is
// renamed or removed, a stop by a signal removes it (set_up_process).
// no_file on a failure, with errno set.
constexpr int max_temporaries = 5;
file_handle create_temporary(const std::string &name, const char *prefix, temporary_naming naming);

// Puts the (closed) temporary made for name in its place, replacing what is
// there, a link included, without following it; false with errno telling
// why.
bool rename_temporary(const std::string &name);

// Removes every temporary not yet renamed.
void remove_temporary();

// Called first in main: no standard stream is left closed (a closed one would
// hand its number to the first file opened), a closed pipe or the file-size
// limit is a failed write rather than death, and an interrupt, termination or
// hang-up removes the temporary before it stops the program as usual. False
// when the standard streams cannot be made safe.
bool set_up_process();

} // namespace sys
