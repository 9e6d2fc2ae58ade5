// Shared pieces of the asm-b tests: hex text for readable comparisons and
// the table row of one assembled statement; runs go through e2e.h, object
// files are read with srecord.h.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace asm_b {

// "E8 05": two upper-case digits per byte, blank-separated.
std::string hex(const std::vector<std::uint8_t> &bytes);

// One end-to-end case: a source, its data bytes and its diagnostics, each
// given as "line:  Error -> text" or "line:  Warning --- text" for file
// p.asm. A run with errors leaves no object file: its bytes are the ones
// pass 2 lists, and nullptr says that pass 1 failed, so pass 2 never ran.
struct source_case {
    std::string source;
    const char *bytes;
    std::vector<std::string> diags = {};
};

// Shows the source when a parameterised case fails.
void PrintTo(const source_case &c, std::ostream *os);

// Assembles the case with the listing off and checks diagnostics, the exit
// status (the number of errors) and the object file or its absence; when
// pass 2 found errors, a second run with the listing on checks the bytes.
void check_case(const source_case &c);

} // namespace asm_b
