#include "convert.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv) {
    // A closed pipe on the messages must not cut an image short.
    std::signal(SIGPIPE, SIG_IGN);
    // A standard stream started closed would hand its number to an image,
    // and the messages would be written into it.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd) return 255;
    // Thousands of warnings can come out of one bad file; write them in large pieces.
    static char out_buffer[1 << 16];
    std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    return convert_run(argc, argv);
}
