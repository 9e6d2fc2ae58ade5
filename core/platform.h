// The assemblers' one contact with the operating system: files by name and
// by handle, the temporaries that outputs are written to, and the process's
// standard streams and signals. Nothing else in the core names a system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What tells one file from another, and one state of a file from a later one.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
};

inline bool same_file(const file_identity &a, const file_identity &b) {
    return a.device == b.device && a.inode == b.inode;
}
inline bool same_file_state(const file_identity &a, const file_identity &b) {
    return same_file(a, b) && a.size == b.size && a.modified_ns == b.modified_ns;
}

// Opens an existing regular file for reading without ever blocking (a FIFO
// with no writer must not hang the run); -1 when the name cannot be opened or
// names something else.
int open_regular_file(const char *name, file_identity &identity);
// False when the system cannot tell.
bool identify_open_file(int handle, file_identity &identity);
// Through links; false when the name leads to nothing.
bool identify_named_file(const char *name, file_identity &identity, bool &is_directory);

// Up to size bytes; 0 at the end, -1 on a failure with errno set.
long read_file(int handle, void *buffer, std::size_t size);
// All of the bytes; false on a failure with errno set.
bool write_file(int handle, const void *data, std::size_t size);
bool rewind_file(int handle);
// False when the system reports an error, such as a delayed write failing.
bool close_file(int handle);

// A file for the run alone, in the current folder and without a name, so no
// stop, however abrupt, leaves it behind; -1 on a failure.
int create_private_file();

// A new file in folder ("" for the current one) under a hidden name of its
// own, with the permissions a newly created file gets; it is the pending
// output until release_pending_output, and removed if a signal ends the run.
// -1 on a failure, with errno set.
int create_pending_output(const std::string &folder, std::string &temporary);
// Renames the pending output onto name, replacing what is there (a link is
// replaced, not followed); false on a failure with errno set.
bool commit_pending_output(const std::string &temporary, const std::string &name);
// Removes the pending output.
void discard_pending_output(const std::string &temporary);

// Makes sure the standard streams are open (a closed one would hand its
// number to the first file opened), ignores SIGPIPE so that a closed listing
// pipe cannot cost the object file and SIGXFSZ so that a file size limit is
// a failed write, and lets SIGINT, SIGTERM and SIGHUP remove the pending
// output before they end the process. False when the streams cannot be set
// up.
bool prepare_process();
