// asm-a --lsp and asm-b --lsp: the Language Server Protocol on standard
// input and output, with the assembler's own core behind it.
#pragma once

// Serves until the client's exit; the exit status the protocol asks for (0
// after a shutdown request, 1 otherwise).
int run_language_server(const char *program_name);
