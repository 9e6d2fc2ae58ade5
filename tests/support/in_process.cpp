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
#include <unistd.h>
#endif

namespace in_process {

namespace {

#ifdef _WIN32
// The runtime's descriptor 1 and the system's standard output handle, which
// the programs write to directly, both lead to the file of fd.
void point_standard_output(int fd) {
    _dup2(fd, 1);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
}
#endif

} // namespace

int run(entry_point entry, const harness::scratch_dir &dir, std::vector<std::string> args) {
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::error_code failed;
    std::filesystem::path cwd = std::filesystem::current_path(failed);
    if (!failed) std::filesystem::current_path(harness::fs_path(dir.path()), failed);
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
    close(null);
#endif
    int status = entry(static_cast<int>(args.size()), argv.data());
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

} // namespace in_process
