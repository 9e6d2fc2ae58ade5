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

// An existing regular file opened for reading, never blocking in the open
// (a FIFO with no writer must not hang the run); no_file when the name
// cannot be opened, with errno telling why, or names something else: errno
// is then EISDIR for a folder and 0 for anything else (a FIFO, a device).
file_handle open_for_reading(const char *name);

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

// Why the C library's last write failed, as an errno value, asked at once:
// on Windows its own errno does not tell a pipe whose reader has gone
// (EPIPE) from others.
int last_write_error();

// The process's standard input, output and error, which the program never
// closes; bytes read from standard input come as they were sent.
file_handle standard_input();
file_handle standard_output();
file_handle standard_error();

// A file for reading and writing that belongs to this run alone, in the
// folder of name (which the run writes to anyway); the system removes it
// when it is closed or the process ends, however abruptly, so it is never
// left behind. no_file on a failure, with errno set.
file_handle create_private_file(const std::string &name);

// The hidden temporaries that outputs are written to, in the folder of the
// output they become. Their names are the project's own, and a later run of
// any of the three programs knows them by that alone: it removes, in each
// folder it writes to, the temporaries that no live run holds (one that a
// SIGKILL or a power cut left). Each temporary is made under a name that no
// sweep touches, locked, and only then given its hidden name, so no run ever
// removes another's live file; where the file system has no locks, nothing
// is swept.
enum class temporary_kind {
    // An assembler's output (the object file, and any other it writes):
    // ".asm-", the process number and a counter, unique among the runs of a
    // machine, the counter stepping past names that are taken.
    assembler,
    // srec-bin's images: ".srec-bin-" and ten random letters and digits,
    // drawn again on a clash.
    converter,
};

// A new, empty temporary for the output name, open for writing, with the
// permissions of any newly created file; it stays the system layer's to
// close. Any number may be pending at once. Until they are committed or
// removed, a stop by a signal removes them all (set_up_process). no_file on
// a failure, with errno set.
file_handle create_temporary(const std::string &name, temporary_kind kind);

// False, with errno telling why, when the system reports that data written
// to the temporary may be lost, as closing it would; it stays open.
bool confirm_written(file_handle temporary);

// Removes one pending temporary.
void remove_temporary(file_handle temporary);

// Removes every pending temporary.
void remove_temporaries();

// Puts every pending temporary in the place of its output, replacing what is
// there (a link included, never followed), as the run's very last step. They
// go in the reverse order of their making, so that the first made (an
// assembler's object, which make judges by) goes last: a refused rename of
// any other leaves it as it was. The
// stopping signals are held across all the renames, so that a stop leaves
// either none of the outputs new or, once they are all in place, cannot
// change the run's status any more (after set_up_process they stay held
// until the process ends). False, with errno telling why and refused naming
// the output that could not take its place; the temporaries not yet renamed
// are removed then.
bool commit_temporaries(std::string &refused);

// Called first in main: no standard stream is left closed (a closed one would
// hand its number to the first file opened), a closed pipe or the file-size
// limit is a failed write rather than death, and each of the stopping
// signals (interrupt, termination, hang-up, quit, CPU-time limit, the two
// user signals and the three timers) removes the pending temporaries before
// it stops the program as its default action would. False when the standard
// streams cannot be made safe.
bool set_up_process();

} // namespace sys
