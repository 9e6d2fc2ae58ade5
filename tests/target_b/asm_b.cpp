#include "asm_b.h"

#include <gtest/gtest.h>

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
    if (c.bytes == nullptr)
        EXPECT_EQ(r.file("p.s19"), "") << "pass 1 failed, so the object file stays empty";
    else
        EXPECT_EQ(hex(srecord::object_bytes(r.file("p.s19"))), c.bytes);
}

} // namespace asm_b
