// Shared pieces of the asm-b tests: one assembly in a scratch folder, an
// S-record reader of our own, and hex text for readable comparisons.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"

namespace asm_b {

struct assembly {
    harness::run_result run;
    std::string object; // the .s19 file, empty when it was not written
};

// Assembles source as t.asm with the given option words after "-".
assembly assemble(const std::string &source, const std::vector<std::string> &options = {"nol"});

// The error and warning lines of standard output, in order.
std::vector<std::string> diagnostics(const std::string &out);

// One record of an S-record file, read without trusting the writer.
struct srecord {
    char type = 0;
    std::uint16_t address = 0;
    std::vector<std::uint8_t> data;
};

// Parses and checks every record: only S1 and S9, CR LF line ends, count
// field, checksum, at most 32 data bytes, S9 last and alone. Every fault
// is a test failure; the good records are returned.
std::vector<srecord> read_srecords(const std::string &text);

// The data bytes of every S1 record, in file order.
std::vector<std::uint8_t> object_bytes(const std::string &text);

// Address -> byte; a byte loaded twice is a test failure.
std::map<std::uint32_t, std::uint8_t> memory_image(const std::vector<srecord> &records);

// The bytes from the lowest to the highest loaded address, holes 0xFF.
std::string flat_image(const std::map<std::uint32_t, std::uint8_t> &memory);

// "E8 05": two upper-case digits per byte, blank-separated.
std::string hex(const std::vector<std::uint8_t> &bytes);

// One end-to-end case: a source, the data bytes of its object file (nullptr:
// pass 1 failed, the object file is empty) and its diagnostics, each given
// as "line:  Error -> text" or "line:  Warning --- text" for file t.asm.
struct source_case {
    std::string source;
    const char *bytes;
    std::vector<std::string> diags;
};

// Shows the source when a parameterised case fails.
void PrintTo(const source_case &c, std::ostream *os);

// Assembles the case with the listing off and checks bytes, diagnostics and
// the exit status (the number of errors).
void check_case(const source_case &c);

} // namespace asm_b
