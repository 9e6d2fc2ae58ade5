// The whole srec-bin run as one call, for the program's main, the tests and
// the fuzz targets that run it in process.
#pragma once

// Converts every S-record file named in argv[1..argc-1] into its ".bin" image
// and gives the exit status (0, 1 or 255). Every file opened is closed and
// every block released before it returns, and each call starts afresh.
int convert_run(int argc, char **argv);
