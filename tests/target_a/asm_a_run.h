// Running asm-a on a source text and reading what it leaves: the listing,
// the diagnostics and the object file (read with srecord::read).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "expect.h"
#include "harness.h"

namespace asm_a {

struct outcome {
    int status = -1; // exit status, 256 + signal when killed
    std::string out; // standard output
    std::string err; // standard error
    std::string object;
    bool object_exists = false;
};

// Assembles source as p.asm in a fresh folder; options follow a lone "-".
outcome assemble(const std::string &source, const std::vector<std::string> &options = {});

// The listing lines (line number first) and the diagnostic lines of a run.
std::vector<std::string> listing_lines(const std::string &out);
std::vector<std::string> diagnostics(const std::string &out);

// "86 34" -> {0x86, 0x34}.
std::vector<std::uint8_t> hex_bytes(const std::string &text);

} // namespace asm_a
