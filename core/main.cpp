#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "assembler.h"

int main(int argc, char **argv) {
    // A closed pipe on the listing must not cost the object file.
    std::signal(SIGPIPE, SIG_IGN);
    // A standard stream started closed would hand its number to the object
    // file, and the listing would be written into it.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd) return 255;
    return assemble_main(argc, argv);
}
