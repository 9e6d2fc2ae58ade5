// The programs of the browser page have no language server: --lsp says so.
#include <string>

#include "language_server.h"
#include "system.h"

int run_language_server(const char *program_name) {
    std::string message = std::string(program_name) +
                          ": built without the language server (a build for the browser)\n";
    sys::write_text(sys::standard_error(), message.data(), message.size());
    return 1;
}
