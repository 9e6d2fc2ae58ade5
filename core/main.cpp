/*
 * Once the process is set up, a lone --lsp starts the language server; otherwise assembly runs.
 */
#include <cstring>

#include "assembler.h"
#include "language_server.h"
#include "system.h"

int main(int argc, char **argv) {
    if (!sys::set_up_process()) return 255;
    if (argc == 2 && std::strcmp(argv[1], "--lsp") == 0) return run_language_server(PROGRAM_NAME);
    return assemble_main(argc, argv, PROGRAM_NAME);
}
