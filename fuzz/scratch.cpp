#include "scratch.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

char scratch_dir[] = "/tmp/fuzz-scratch-XXXXXX";

// The folder holds only the input, the output links and what a run left
// (such as a forward-reference file after a stop): no subfolders.
void remove_scratch() {
    if (chdir("/") != 0) return;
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

} // namespace

void enter_scratch(const char *const *outputs) {
    static bool ready = false;
    if (ready) return;
    ready = true;
    if (!mkdtemp(scratch_dir) || chdir(scratch_dir) != 0) std::abort();
    std::atexit(remove_scratch);
    for (; *outputs != nullptr; ++outputs)
        if (symlink("/dev/null", *outputs) != 0) std::abort();
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0 || dup2(null_fd, 1) < 0) std::abort();
    close(null_fd);
}

void write_input(const char *name, const std::uint8_t *data, std::size_t size) {
    std::FILE *f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}
