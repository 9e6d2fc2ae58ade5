#include "scratch.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

void enter_scratch(const char *const *outputs) {
    static bool ready = false;
    if (ready) return;
    ready = true;
    char dir[] = "/tmp/fuzz-scratch-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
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
