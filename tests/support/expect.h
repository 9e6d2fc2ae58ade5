// Expected output, worked out independently of the assembler: listing
// lines in their columns, symbol table rows, the diagnostics and the closing
// counts; the object file's records come from srecord.h.
#pragma once

#include <cstdio>
#include <string>

#include "srecord.h"

namespace expect {

using srecord::bytes;
using srecord::run_of;
using srecord::s1;
using srecord::s9;

constexpr const char *form_feed = "\f\n";

inline std::string hex(int value, int digits, bool upper) {
    char buf[16];
    std::snprintf(buf, sizeof buf, upper ? "%0*X" : "%0*x", digits, value);
    return buf;
}

inline bytes repeat(int value, int count) {
    return bytes(static_cast<std::size_t>(count), value);
}

constexpr int no_address = -1;

// One listing line: number, address, six byte cells, cycle field, text,
// then continuation lines of six bytes up to the 64th byte.
inline std::string list(int line, int address, const bytes &code, const std::string &text,
                        int cycles = 0) {
    char num[16];
    std::snprintf(num, sizeof num, "%04d ", line);
    std::string r = num;
    r += address >= 0 ? hex(address, 4, false) : "    ";
    for (std::size_t i = 0; i < 6; ++i)
        r += i < code.size() ? " " + hex(code[i] & 0xFF, 2, false) : "   ";
    r += "  ";
    if (cycles != 0) {
        char field[16];
        std::snprintf(field, sizeof field, "[%3d ] ", cycles);
        r += field;
    } else {
        r += "       ";
    }
    r += text;
    for (std::size_t i = 6; i < code.size() && i < 64; ++i) {
        if ((i - 6) % 6 == 0) r += "\n         ";
        r += " " + hex(code[i] & 0xFF, 2, false);
    }
    return r + "\n";
}

inline std::string error(const std::string &file, int line, const std::string &message) {
    return "  " + file + "," + std::to_string(line) + ":  Error -> " + message + "\n";
}
inline std::string warning(const std::string &file, int line, const std::string &message) {
    return "  " + file + "," + std::to_string(line) + ":  Warning --- " + message + "\n";
}
inline std::string note(int line, const std::string &message) {
    return "  NOTE (line " + std::to_string(line) + "):  " + message + "\n";
}
inline std::string assembling(const std::string &file) {
    return "\n  Assembling " + file + "\n";
}
inline std::string counts(int errors, int warnings) {
    return "\n\nNumber of errors " + std::to_string(errors) + "\nNumber of warnings " +
           std::to_string(warnings) + "\n";
}
inline std::string cycles_counted(long total) {
    return "  Cycles Counted:  " + std::to_string(total) + "\n\n";
}
// "%-16s %04x" as the symbol table prints it.
inline std::string symbol_row(const std::string &name, int value) {
    std::string row = name;
    if (row.size() < 16) row.resize(16, ' ');
    return row + " " + hex(value & 0xFFFF, 4, false);
}
inline std::string page_header(const std::string &file, int page) {
    std::string name = file;
    if (name.size() < 40) name.append(40 - name.size(), ' ');
    char num[16];
    std::snprintf(num, sizeof num, "page %3d\n", page);
    return "\f\n" + name + "     " + num;
}

} // namespace expect
