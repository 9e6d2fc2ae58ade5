// Expressions seen through FDB: each value lands in the object file as two
// bytes, high byte first; each error in the diagnostics with its line.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// One operand given to FDB and the word it must assemble to. The source text ahead of it, when
// present, sets up the location or a symbol that the operand reads.
struct value_case {
    std::string operand;
    std::uint16_t value;
    std::string before = {}; // lines ahead of the FDB line
    // Must agree with an ORG in the text ahead, because it becomes the address of the expected S1
    // record.
    std::uint16_t at = 0;    // where the FDB line's bytes land
};

TEST(Expressions, Values) {
    // Operators run strictly left to right without precedence, so 2+3*4 is (2+3)*4 = 20. Results
    // wrap to 16 bits: 70000 - 65536 = 4464. Division truncates toward zero, giving -3 or FFFD for
    // -7/2, and the remainder takes the sign of the left side. In **2 the first star is the
    // location, $1000, and the second multiplies, giving $2000.
    const std::vector<value_case> cases = {
        {"2+3*4", 20},
        {"10-2-3", 5},
        {"$FF", 255},
        {"$ff", 255},
        {"%11111111", 255},
        {"@377", 255},
        {"255", 255},
        {"$aF", 0xAF},
        {"%101", 5},
        {"@17", 15},
        {"70000", 4464},
        {"$12345", 0x2345},
        {"65535+1", 0},
        {"-32768-1", 0x7FFF},
        {"300*300", 0x5F90},
        {"$8000*2", 0},
        {"-7/2", 0xFFFD},
        {"-7%2", 0xFFFF},
        {"7%-2", 1},
        {"-32768/-1", 0x8000},
        {"-32768%-1", 0},
        {"$f0&$3c", 0x30},
        {"$f0|$0f", 0xFF},
        {"$ff^$0f", 0xF0},
        {"#-5", 0xFFFB},
        {"-#5", 0xFFFB},
        {"-5", 0xFFFB},
        {"##5", 5},
        {"2*-3", 0xFFFA},
        {"5--3", 8},
        {"'A", 65},
        {"'A'", 65},
        {"'A'+1", 66},
        {"' ", 32},
        {"''", 39},
        {"'\xe9", 0xFFE9},
        {"%", 0},
        {"$", 0},
        {"@", 0},
        {"$+1", 1},
        {"<5", 5},
        {">5", 5},
        {"5 + 3", 5},
        {"5\t+3", 5},
        {"5;comment", 5},
        {"*", 0x1000, " org $1000\n", 0x1000},
        {"*+2", 0x1002, " org $1000\n", 0x1000},
        {"**2", 0x2000, " org $1000\n", 0x1000},
        {"-*", 0xF000, " org $1000\n", 0x1000},
        {"a.b$+1", 4, "a.b$ equ 3\n"},
    };
    for (const value_case &c : cases) {
        e2e::check({.name = c.operand.c_str(),
                    .run = {.sources = {{"p.asm", c.before + " fdb " + c.operand + "\n"}},
                            .options = {"nol", "nocre"}},
                    .out = assembling("p.asm") + counts(0, 0),
                    .files = {{"p.s19", s1(c.at, {static_cast<std::uint8_t>(c.value >> 8),
                                                  static_cast<std::uint8_t>(c.value)}) +
                                            s9()}}});
    }
}

// The blank after 2 ends the whole list, so the ",3" behind it adds no third word and raises no
// error.
TEST(Expressions, ListsEndAtABlank) {
    e2e::check({.name = "1,2 then a comment after a blank",
                .run = {.sources = {{"p.asm", " fdb 1,2 ,3\n"}}, .options = {"nol", "nocre"}},
                .out = assembling("p.asm") + counts(0, 0),
                .files = {{"p.s19", s1(0, {0x00, 0x01, 0x00, 0x02}) + s9()}}});
}

// An operand that must be refused, with the exact message text, trailing blank included.
struct error_case {
    std::string operand;
    std::string message;
};

TEST(Expressions, Errors) {
    // A minus sign may stand on one side of # only, and one more after a binary minus is still
    // allowed: 5--3 is a value above, while 5---3 fails here. Likewise a blank before an operator
    // ends the expression, but a blank after it is an error.
    const std::vector<error_case> cases = {
        {"--5", "Minus signs on both sides of #"},
        {"-#-5", "Minus signs on both sides of #"},
        {"5---3", "Minus signs on both sides of #"},
        {"5+ 3", "Whitespace not allowed in expression"},
        {"5+\t3", "Whitespace not allowed in expression"},
        {"", "Missing or unidentifiable operand "},
        {"#", "Missing or unidentifiable operand "},
        {"-", "Missing or unidentifiable operand "},
        {"5+", "Missing or unidentifiable operand "},
        {"(1+2)", "Missing or unidentifiable operand "},
        {"<<5", "Missing or unidentifiable operand "},
        {"$1_", "Improper character in expression"},
        {"%102", "Improper character in expression"},
        {"@78", "Improper character in expression"},
        {"0x10", "Improper character in expression"},
        {"5]", "Improper character in expression"},
        {"'", "NULL character constant not allowed"},
    };
    for (const error_case &c : cases)
        e2e::check({.name = c.operand.c_str(),
                    .run = {.sources = {{"p.asm", " nop\n fdb " + c.operand + "\n"}},
                            .options = {"nol", "nocre"}},
                    .out = error("p.asm", 2, c.message) + counts(1, 0),
                    .status = 1});
}

} // namespace
