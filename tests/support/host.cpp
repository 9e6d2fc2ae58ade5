/*
 * Answers whether the running system has what a test needs, and makes the few system calls whose
 * form differs between POSIX and Windows. A switch for each system turns a need into the reason it
 * is lacking, or into nullptr when it is met, and SKIP_WITHOUT prints the first reason found. The
 * file mask and the held file are objects whose destructors undo their constructors, so the effect
 * lasts as long as the object's scope. The mask belongs to the whole process, not to one test.
 */
#include "host.h"

#include <filesystem>
#include <system_error>

#include "harness.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The address sanitizer reserves far more address space than a limit allows.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. The call has an #if
// of its own because a preprocessor without __has_feature could not parse it in the same condition
// as the defined() test.
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace fs = std::filesystem;

namespace host {

namespace {

#ifdef _WIN32
const char *reason_lacking(need n) {
    switch (n) {
    case need::symbolic_links:
        return "symbolic links cannot be made under Wine (and on Windows only with a privilege)";
    case need::fifos: return "Windows has no FIFO among the files of a folder";
    case need::proc_files: return "Windows has no /proc, whose files the test reads";
    case need::posix_shell: return "the test runs /bin/sh, which Windows lacks";
    case need::full_device: return "Windows has no device like /dev/full, whose every write fails";
    case need::nonblocking_pipes:
        return "a program's standard output under Wine cannot be a pipe that never blocks";
    case need::file_size_limit:
        return "writes are made to fail with a file size limit, which Windows lacks";
    case need::address_space_limit:
        return "the address space is limited with ulimit, which Windows lacks";
    case need::injected_failures:
        return "the failures are made with strace and a file size limit, which Windows lacks";
    case need::permission_bits: return "Windows files have no permission bits";
    case need::folder_permissions:
        return "Windows folders have no permission bits, and Wine keeps no access rights";
    case need::children_peak_memory:
        return "Wine keeps no memory counters of a program that has ended";
    case need::replacing_open_files:
        return "a rename cannot replace a file that a program holds open, under Wine";
    case need::manual_rendering:
        return "groff renders the pages and CMake installs them on Linux; the Windows package "
               "carries them as text";
    case need::editor_tools: return "Vim and the VS Code task are tested on Linux";
    case need::reference_converters:
        return "objcopy and srec_cat, the converters compared with, are Linux programs";
    case need::debian_packaging: return "the Debian package is made on Linux";
    }
    // Reached by a value without a case above, which then counts as met.
    return nullptr;
}
#else
// Lists just the needs that can fail here. Any other need, a newly added one included, counts as
// met until it gets a case.
const char *reason_lacking(need n) {
    switch (n) {
    case need::address_space_limit:
#ifdef UNDER_ADDRESS_SANITIZER
        return "an address-space limit cannot be combined with the sanitizer";
#else
        return nullptr;
#endif
    case need::folder_permissions:
        // Root writes into a folder whatever its bits say, so a test that expects the write to
        // fail would see it succeed.
        return superuser() ? "folder permissions do not bind root" : nullptr;
    default: return nullptr;
    }
}
#endif

} // namespace

// The order of needs picks the reason shown: on Windows {fifos, posix_shell} gives the FIFO text.
// An empty list gives nullptr.
const char *lacks(std::initializer_list<need> needs) {
    for (need n : needs)
        if (const char *why = reason_lacking(n)) return why;
    return nullptr;
}

bool make_symlink(const std::string &path, const std::string &target) {
#ifdef _WIN32
    (void)path;
    (void)target;
    return false;
#else
    // symlink takes the target first, the reverse of this function's order. The target need not
    // exist, but a name already at path makes the call fail.
    return symlink(target.c_str(), path.c_str()) == 0;
#endif
}

bool make_fifo(const std::string &path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    return mkfifo(path.c_str(), 0644) == 0;
#endif
}

// Follows a symbolic link, so the bits are the target's. The mask is 07777, which keeps the
// set-user-ID, set-group-ID and sticky bits: mode 04755 comes back as 04755, not 0755.
int permissions(const std::string &path) {
    std::error_code error;
    fs::file_status st = fs::status(harness::fs_path(path), error);
    if (error) return -1;
    return static_cast<int>(st.permissions() & fs::perms::mask);
}

#ifdef _WIN32
file_mask::file_mask(int) : saved_(0) {}
file_mask::~file_mask() = default;

int current_file_mask() {
    return 0;
}
#else
// umask returns the mask it replaces, which is what the destructor puts back. Objects that overlap
// must end in reverse order, or an older mask is restored too early.
file_mask::file_mask(int mask) : saved_(static_cast<int>(umask(static_cast<mode_t>(mask)))) {}
file_mask::~file_mask() {
    umask(static_cast<mode_t>(saved_));
}

int current_file_mask() {
    // POSIX umask reports the mask just by replacing it, so it is 0 between these two calls and
    // the second restores it.
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<int>(mask);
}
#endif

bool superuser() {
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

std::string manual_pointer(const std::string &program) {
#ifdef _WIN32
    return program + ".txt, beside the program";
#else
    return "man " + program;
#endif
}

// Tries it on a real scratch folder, since this depends on the file system and not on the platform
// alone. The folder is new, so PROBE can be found only as another spelling of probe.
bool names_ignore_case() {
    harness::scratch_dir dir;
    dir.write("probe", "");
    return dir.exists("PROBE");
}

#ifdef _WIN32
// FILE_SHARE_READ makes any other open for writing or deleting fail while the handle lives.
held_file::held_file(const std::string &path)
    : handle_(reinterpret_cast<std::intptr_t>(
          CreateFileW(harness::fs_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {}

held_file::~held_file() {
    if (is_open()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool held_file::is_open() const {
    return reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE;
}
#else
// O_CLOEXEC keeps the descriptor out of the programs the test starts. A failed open leaves -1,
// which is_open() reports and the destructor skips.
held_file::held_file(const std::string &path) : handle_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

held_file::~held_file() {
    if (is_open()) close(static_cast<int>(handle_));
}

bool held_file::is_open() const {
    return handle_ >= 0;
}
#endif

long children_peak_kb() {
#ifdef _WIN32
    return -1;
#else
    rusage usage{};
    // Counts children already waited for, and gives the largest one, not a sum. The figure cannot
    // fall: after a child that peaked at 9000, one that peaks at 5000 leaves it at 9000.
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
#endif
}

} // namespace host
