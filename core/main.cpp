/*
 * Sets up the process before assembling, and exits with 255 if that fails.
 */
#include "assembler.h"
#include "platform.h"

int main(int argc, char **argv) {
    if (!platform::set_up_process()) return 255;
    return assemble_main(argc, argv, PROGRAM_NAME);
}
