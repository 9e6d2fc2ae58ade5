#include "assembler.h"
#include "system.h"

int main(int argc, char **argv) {
    if (!sys::set_up_process()) return 255;
    return assemble_main(argc, argv, PROGRAM_NAME);
}
