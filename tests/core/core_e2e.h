// Table-driven end-to-end runs of asm-a: each case builds its sources in a
// fresh folder, runs the program and compares standard output, exit status
// and every file the folder holds afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core_e2e {

struct file_bytes {
    std::string path; // relative to the case folder
    std::string bytes;
};

struct symlink_entry {
    std::string path;
    std::string target;
};

struct e2e_case {
    const char *name;
    std::vector<file_bytes> sources;
    std::vector<std::string> args;
    // Exact standard output; "@PROG@" stands for the program's path.
    std::string out;
    int status = 0;
    // Files that must exist afterwards with these bytes. Together with the
    // sources (and links, dirs) they must be everything in the folder.
    std::vector<file_bytes> expect;
    std::vector<std::string> dirs = {};
    std::vector<symlink_entry> links = {};
    std::string cwd = {}; // subfolder to run in
    // When set, out lists lines that must appear in this order, and the
    // output is not compared as a whole.
    bool out_lines_only = false;
};

void run_case(const e2e_case &c);

// Pieces of expected output, each built from the documented formats.
std::string srec(std::uint16_t address, const std::vector<int> &bytes);
std::string srec_run(std::uint16_t address, const std::vector<int> &bytes); // 32-byte records
std::string s9(std::uint16_t entry = 0);
std::string counts(int errors, int warnings);
std::string assembling(const std::string &name);
std::string error_at(const std::string &file, int line, const std::string &message);
std::string warning_at(const std::string &file, int line, const std::string &message);
// A listing line without cycle counting; address -1 shows four blanks.
std::string listed(int line, int address, const std::vector<int> &bytes, const std::string &text);
// "%-16s %04x" as the symbol table prints it.
std::string symbol_row(const std::string &name, std::uint16_t value);

constexpr const char *form_feed = "\f\n";

} // namespace core_e2e
