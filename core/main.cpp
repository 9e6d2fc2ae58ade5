#include <csignal>
#include <cstdlib>

#include "assembler.h"

int main(int argc, char **argv) {
    // A closed pipe on the listing must not cost the object file.
    std::signal(SIGPIPE, SIG_IGN);
    return assemble_main(argc, argv);
}
