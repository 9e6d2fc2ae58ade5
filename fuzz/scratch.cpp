#include "scratch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <system_error>
#include <vector>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::filesystem::path scratch_dir;

// Entry by entry: std::filesystem::remove_all never returns on Windows while
// a file it removes is still open, as one may be after a fatal stop.
void remove_scratch() {
    std::error_code ignored;
    std::vector<std::filesystem::path> names;
    for (const auto &entry : std::filesystem::directory_iterator(scratch_dir, ignored))
        names.push_back(entry.path());
    for (const auto &name : names)
        std::filesystem::remove(name, ignored);
    std::filesystem::remove(scratch_dir, ignored);
}

// A folder of this process's own in the temporary folder.
bool make_scratch_dir() {
    std::error_code failed;
    std::filesystem::path temp = std::filesystem::temp_directory_path(failed);
    for (unsigned serial = 0; !failed && serial < 1000; ++serial) {
        scratch_dir = temp / ("fuzz-scratch-" + std::to_string(GetCurrentProcessId()) + "-" +
                              std::to_string(serial));
        if (std::filesystem::create_directory(scratch_dir, failed)) return true;
    }
    return false;
}
#else
char scratch_dir[] = "/tmp/fuzz-scratch-XXXXXX";

// The folder holds only the input, the output links and what a run left
// (such as a forward-reference file after a stop): no subfolders.
void remove_scratch() {
    if (DIR *d = opendir(scratch_dir)) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                unlink((std::string(scratch_dir) + "/" + name).c_str());
        }
        closedir(d);
    }
    rmdir(scratch_dir);
}
#endif

} // namespace

void make_scratch(const char *const *outputs) {
    static bool ready = false;
    if (ready) return;
    ready = true;
#ifdef _WIN32
    // Windows has no null device to link the outputs to: they are files,
    // which each input replaces.
    (void)outputs;
    if (!make_scratch_dir()) std::abort();
    std::atexit(remove_scratch);
    // The programs write to the system's standard output handle directly.
    int null_fd = _open("NUL", _O_WRONLY);
    if (null_fd < 0 || _dup2(null_fd, 1) < 0) std::abort();
    _close(null_fd);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
#else
    if (!mkdtemp(scratch_dir)) std::abort();
    std::atexit(remove_scratch);
    for (; *outputs != nullptr; ++outputs)
        if (symlink("/dev/null", scratch_path(*outputs).c_str()) != 0) std::abort();
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0 || dup2(null_fd, 1) < 0) std::abort();
    close(null_fd);
#endif
}

std::string scratch_path(const char *name) {
#ifdef _WIN32
    return (scratch_dir / name).string();
#else
    return std::string(scratch_dir) + "/" + name;
#endif
}

void write_input(const char *name, const std::uint8_t *data, std::size_t size) {
    std::FILE *f = std::fopen(scratch_path(name).c_str(), "wb");
    if (!f) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}
