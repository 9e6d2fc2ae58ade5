#include "convert.h"
#include "system.h"

#include <cstdio>

int main(int argc, char **argv) {
    // Here and not in convert_run: the fuzz targets keep their own signals.
    if (!sys::set_up_process()) return 255;
    // Thousands of warnings can come out of one bad file; write them in large pieces.
    static char out_buffer[1 << 16];
    std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    return convert_run(argc, argv);
}
