/*
 * Calls a program's entry point inside the test process, with the working folder and standard
 * output swapped for the call and put back after it. Both belong to the whole process, so runs
 * must not overlap each other or other work that relies on them. The remaining helpers redirect
 * standard error for an object's life, open an output file as a system handle, and describe what
 * is held open.
 */
#include "in_process.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

namespace in_process {

namespace {

#ifdef _WIN32
// The runtime's descriptor 1 and the system's standard output handle, which
// the programs write to directly, both lead to the file of fd.
void point_standard_output(int fd) {
    // _dup2 comes first because it gives descriptor 1 a handle of its own. Taking the handle of fd
    // instead would leave the system's standard output invalid once the caller closes fd.
    _dup2(fd, 1);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
}

// The same for standard error.
void point_standard_error(int fd) {
    _dup2(fd, 2);
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
}
#endif

} // namespace

int run(entry_point entry, const harness::scratch_dir &dir, std::vector<std::string> args) {
    std::vector<char *> argv;
    // The pointers lead into the strings of args, taken by value so that entry may write to them.
    // args must not change until entry returns.
    for (std::string &a : args)
        argv.push_back(a.data());
    // As for main, argv ends in a null pointer that argc leaves out: two arguments give argc 2 and
    // argv[2] null.
    argv.push_back(nullptr);
    std::error_code failed;
    std::filesystem::path cwd = std::filesystem::current_path(failed);
    if (!failed) std::filesystem::current_path(harness::fs_path(dir.path()), failed);
    // Catches a failure of either call above, before standard output has been touched, so there is
    // nothing to undo.
    if (failed) {
        ADD_FAILURE() << "cannot enter " << dir.path();
        return -1;
    }
    // What the test printed before must not land in the discarded output.
    std::fflush(stdout);
#ifdef _WIN32
    int saved = _dup(1);
    int null = _open("NUL", _O_WRONLY);
    point_standard_output(null);
    _close(null);
#else
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    // Descriptor 1 now keeps the null device open. Closing the spare one leaves the descriptor
    // count as it was, which held_open() compares.
    close(null);
#endif
    int status = entry(static_cast<int>(args.size()), argv.data());
    // Flushed while descriptor 1 still leads to the null device, or output left in the buffer
    // would appear among the test's own.
    std::fflush(stdout);
#ifdef _WIN32
    point_standard_output(saved);
    _close(saved);
#else
    dup2(saved, 1);
    close(saved);
#endif
    std::filesystem::current_path(cwd, failed);
    EXPECT_FALSE(failed) << "cannot go back to " << harness::utf8(cwd);
    return status;
}

std::string held_open(const harness::scratch_dir &dir) {
#ifdef _WIN32
    std::string held;
    for (const std::string &name : dir.entries()) {
        // Share mode 0 asks for the file alone, which fails while another handle to it is open.
        HANDLE h = CreateFileW(harness::fs_path(dir.file(name)).c_str(), GENERIC_READ, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            held += name + " ";
        else
            CloseHandle(h);
    }
    return held;
#else
    (void)dir;
    // The count takes in the entries . and .. and the descriptor opendir itself uses, so it suits
    // comparison, not reading as a total: with 0, 1 and 2 open it is 6.
    int count = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++count;
        closedir(d);
    }
    return std::to_string(count) + " descriptors";
#endif
}

std::intptr_t open_for_writing(const std::string &path) {
#ifdef _WIN32
    HANDLE h = CreateFileW(harness::fs_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(h);
#else
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
#endif
}

#ifdef _WIN32
standard_error_into::standard_error_into(const std::string &path)
    : file_(_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644)) {
    if (file_ < 0) return;
    std::fflush(stderr);
    saved_ = _dup(2);
    point_standard_error(file_);
}

standard_error_into::~standard_error_into() {
    if (file_ < 0) return;
    std::fflush(stderr);
    point_standard_error(saved_);
    _close(saved_);
    _close(file_);
}
#else
standard_error_into::standard_error_into(const std::string &path)
    : file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    // After a failed open, standard error stays where it was, and the destructor has nothing to
    // restore.
    if (file_ < 0) return;
    std::fflush(stderr);
    saved_ = ::dup(2);
    ::dup2(file_, 2);
}

standard_error_into::~standard_error_into() {
    if (file_ < 0) return;
    // What is still buffered belongs in the file, so it goes out before descriptor 2 is put back.
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    ::close(file_);
}
#endif

} // namespace in_process
