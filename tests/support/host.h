// The system the tests run on: what it lets a test do, and the few system
// calls the tests make themselves. Every difference between POSIX systems
// and Windows that a test meets is decided here, so a test names what it
// needs and is skipped, with the reason, where the system lacks it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace host {

enum class need {
    symbolic_links,
    fifos,
    proc_files,           // /proc/self: its status file, and its mem, whose reads fail
    posix_shell,          // /bin/sh with its redirections and ulimit
    full_device,          // /dev/full, whose every write fails
    nonblocking_pipes,    // a pipe whose writer gets a failed write, never a wait, when it is full
    file_size_limit,      // RLIMIT_FSIZE, past which writes fail
    address_space_limit,  // ulimit -v
    injected_failures,    // strace's failing system calls, and file size limits
    permission_bits,      // of files
    folder_permissions,   // a folder the test itself cannot write in
    children_peak_memory, // the peak memory of the programs a test ran
    replacing_open_files, // a rename replaces a file that another program holds open
    manual_rendering,     // groff, on the system the manual pages are installed on
    editor_tools,         // Vim and the VS Code task, run on the build's programs
    reference_converters, // objcopy and srec_cat
    debian_packaging,     // the scripts that make the Debian package
};

// Why this system lacks one of needs, the first it lacks; nullptr when it
// has them all.
const char *lacks(std::initializer_list<need> needs);
inline bool has(need n) {
    return lacks({n}) == nullptr;
}

// A symbolic link or a FIFO at path; false where it cannot be made.
bool make_symlink(const std::string &path, const std::string &target);
bool make_fifo(const std::string &path);

// The permission bits of a file (rwx for owner, group and others), -1 when
// it cannot be seen.
int permissions(const std::string &path);

// The file creation mask, for the runs started while it lives (it has no
// effect where files have no permission bits).
class file_mask {
  public:
    explicit file_mask(int mask);
    ~file_mask();
    file_mask(const file_mask &) = delete;
    file_mask &operator=(const file_mask &) = delete;

  private:
    int saved_;
};
// The mask in force, 0 where files have no permission bits.
int current_file_mask();

// True when permissions do not bind this process (root on POSIX).
bool superuser();

// Where a program's help sends the reader for its manual: man, or on
// Windows, which has no man, the text the package carries beside the
// programs.
std::string manual_pointer(const std::string &program);

// True when the file system of the scratch folders takes names that differ
// only in case for one name (Windows, and macOS by default).
bool names_ignore_case();

// A file held open by the test, as an emulator holds the file it loaded,
// sharing it for reading only, until the object ends.
class held_file {
  public:
    explicit held_file(const std::string &path);
    ~held_file();
    held_file(const held_file &) = delete;
    held_file &operator=(const held_file &) = delete;
    bool is_open() const;

  private:
    std::intptr_t handle_;
};

// The highest peak resident memory, in kilobytes, of the programs this
// process has run and waited for; -1 where the system keeps no such count.
long children_peak_kb();

} // namespace host

// Skips the running test, with the reason, unless the system has all of the
// needs named.
#define SKIP_WITHOUT(...)                                                                          \
    if (const char *skip_reason = host::lacks({__VA_ARGS__})) GTEST_SKIP() << skip_reason
