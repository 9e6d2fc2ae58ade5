// Running asm-a on a source text and reading what it leaves: the listing,
// the diagnostics and the object file, decoded by a reader of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace asm_a {

struct outcome {
    int status = -1; // exit status, 256 + signal when killed
    std::string out; // standard output
    std::string err; // standard error
    std::string object;
    bool object_exists = false;
};

// Runs path with args in cwd, standard output and error into files under
// capture_dir (never inside cwd), killed after timeout_s seconds.
struct raw_run {
    int status = -1; // exit status, 256 + signal when killed
    std::string out, err;
};
raw_run run_program(const std::string &path, const std::vector<std::string> &args,
                    const std::string &cwd, const std::string &capture_dir, int timeout_s = 60);

// Assembles source as p.asm in a fresh folder; options follow a lone "-".
outcome assemble(const std::string &source, const std::vector<std::string> &options = {});

// The listing lines (line number first) and the diagnostic lines of a run.
std::vector<std::string> listing_lines(const std::string &out);
std::vector<std::string> diagnostics(const std::string &out);

// A listing line as its columns are defined: "%04d ", the address or four
// blanks, six byte cells, two blanks, the cycle field (blank for 0), the
// text, then continuation lines of six cells for bytes 7 to 64.
std::string listing_line(int number, int address, const std::vector<std::uint8_t> &bytes,
                         int cycles, const std::string &text);

// One S-record line as the format defines it, ending CR LF.
std::string srec(char type, std::uint16_t address, const std::vector<std::uint8_t> &data);

// An object file decoded record by record. Every format fault is a problem.
struct loaded_image {
    std::map<std::uint32_t, std::uint8_t> bytes; // address -> byte
    std::vector<std::uint16_t> record_addresses; // S1 records, in file order
    std::vector<std::size_t> record_sizes;
    bool has_end = false;
    std::uint16_t entry = 0;
    std::vector<std::string> problems;
};
loaded_image load_srec(const std::string &text);

// Data bytes of an object file, in file order.
std::vector<std::uint8_t> object_bytes(const std::string &text);

// "86 34" -> {0x86, 0x34}.
std::vector<std::uint8_t> hex_bytes(const std::string &text);

} // namespace asm_a
