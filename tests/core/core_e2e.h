// Table-driven end-to-end runs of asm-a: each case builds its sources in a
// fresh folder, runs the program and compares standard output, exit status
// and every file the folder holds afterwards.
#pragma once

#include <string>
#include <vector>

#include "expect.h"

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

// The pieces of expected output the cases are built from.
using expect::assembling;
using expect::bytes;
using expect::counts;
using expect::error;
using expect::list;
using expect::symbol_row;
using expect::warning;
using srecord::run_of;
using srecord::s1;
using srecord::s9;

constexpr const char *form_feed = "\f\n";

} // namespace core_e2e
