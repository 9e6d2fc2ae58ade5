// The whole srec-bin run as one call, for the program's main, the tests and
// the fuzz targets that run it in process.
#pragma once

#include <cstddef>

// Takes bytes of an image in place of its file, which is still made but stays
// empty; false when the bytes cannot be taken. The fuzz targets discard their
// images this way, so that huge holes cost no disk.
using image_sink = bool (*)(const unsigned char *bytes, std::size_t count);

// Converts every S-record file named in argv[1..argc-1] into its ".bin" image
// and gives the exit status (0, 1 or 255). Every file opened is closed, every
// temporary removed and every block released before it returns, and each
// call starts afresh.
int convert_run(int argc, char **argv, image_sink sink = nullptr);
