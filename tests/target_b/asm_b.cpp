/*
 * Runs a source text through asm-b and compares messages, exit status and bytes with an expected
 * case. Without errors the bytes come from the object file. A run with errors leaves none, so if
 * pass 2 still ran, a second run with the listing on supplies them. Both ways end in the same hex
 * text for the comparison.
 */
#include "asm_b.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "e2e.h"
#include "srecord.h"

namespace asm_b {

std::string hex(const std::vector<std::uint8_t> &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

void PrintTo(const source_case &c, std::ostream *os) {
    *os << '"';
    for (char ch : c.source)
        *os << (ch == '\n' ? std::string("\\n") : std::string(1, ch));
    *os << '"';
}

namespace {

// The bytes the listing shows, in order: the six cells after the number and
// address of each line, then those of its continuation lines.
std::vector<std::uint8_t> listed_bytes(const std::string &out) {
    std::vector<std::uint8_t> bytes;
    for (const std::string &line : e2e::listing_lines(out)) {
        std::string cells;
        // Columns 9-26 hold the six cells; stopping there keeps cycle counts and source text from
        // being read as bytes. Only four-digit line numbers have the blank at index 4.
        if (line.size() > 9 && std::isdigit(static_cast<unsigned char>(line[0])) && line[4] == ' ')
            cells = line.substr(9, 18);
        else if (line.rfind("         ", 0) == 0)
            cells = line.substr(9);
        std::istringstream in(cells);
        for (std::string cell; in >> cell;)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(cell, nullptr, 16)));
    }
    return bytes;
}

} // namespace

void check_case(const source_case &c) {
    SCOPED_TRACE(c.source);
    e2e::outcome r = e2e::run("asm-b", c.source, {"nol"});
    std::vector<std::string> expected;
    int errors = 0;
    for (const std::string &d : c.diags) {
        expected.push_back("  p.asm," + d);
        if (d.find(":  Error -> ") != std::string::npos) ++errors;
    }
    EXPECT_EQ(r.diagnostics, expected);
    EXPECT_EQ(r.status, errors);
    if (errors == 0) {
        // A failed ASSERT leaves only this function; the caller goes on.
        ASSERT_NE(c.bytes, nullptr) << "a run without errors has bytes";
        EXPECT_EQ(hex(srecord::object_bytes(r.file("p.s19"))), c.bytes);
        return;
    }
    EXPECT_EQ(r.entries(), std::vector<std::string>{"p.asm"})
        << "a run with errors leaves no object";
    // Null bytes mean that the errors must stop the run before pass 2.
    if (c.bytes == nullptr) {
        EXPECT_EQ(r.out.find("  Assembling "), std::string::npos) << "pass 2 ran";
        return;
    }
    // Pass 2 ran; with the listing on it shows the bytes it gave.
    e2e::outcome listed = e2e::run("asm-b", c.source, {});
    EXPECT_EQ(listed.status, errors);
    EXPECT_EQ(hex(listed_bytes(listed.out)), c.bytes);
}

} // namespace asm_b
