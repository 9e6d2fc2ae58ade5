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

struct value_case {
    std::string operand;
    std::uint16_t value;
    std::string before = {}; // lines ahead of the FDB line
    std::uint16_t at = 0;    // where the FDB line's bytes land
};

TEST(Expressions, Values) {
    const std::vector<value_case> cases = {
        {.operand = "2+3*4", .value = 20},
        {.operand = "10-2-3", .value = 5},
        {.operand = "$FF", .value = 255},
        {.operand = "$ff", .value = 255},
        {.operand = "%11111111", .value = 255},
        {.operand = "@377", .value = 255},
        {.operand = "255", .value = 255},
        {.operand = "$aF", .value = 0xAF},
        {.operand = "%101", .value = 5},
        {.operand = "@17", .value = 15},
        {.operand = "70000", .value = 4464},
        {.operand = "$12345", .value = 0x2345},
        {.operand = "65535+1", .value = 0},
        {.operand = "-32768-1", .value = 0x7FFF},
        {.operand = "300*300", .value = 0x5F90},
        {.operand = "$8000*2", .value = 0},
        {.operand = "-7/2", .value = 0xFFFD},
        {.operand = "-7%2", .value = 0xFFFF},
        {.operand = "7%-2", .value = 1},
        {.operand = "-32768/-1", .value = 0x8000},
        {.operand = "-32768%-1", .value = 0},
        {.operand = "$f0&$3c", .value = 0x30},
        {.operand = "$f0|$0f", .value = 0xFF},
        {.operand = "$ff^$0f", .value = 0xF0},
        {.operand = "#-5", .value = 0xFFFB},
        {.operand = "-#5", .value = 0xFFFB},
        {.operand = "-5", .value = 0xFFFB},
        {.operand = "##5", .value = 5},
        {.operand = "2*-3", .value = 0xFFFA},
        {.operand = "5--3", .value = 8},
        {.operand = "'A", .value = 65},
        {.operand = "'A'", .value = 65},
        {.operand = "'A'+1", .value = 66},
        {.operand = "' ", .value = 32},
        {.operand = "''", .value = 39},
        {.operand = "'\xe9", .value = 0xFFE9},
        {.operand = "%", .value = 0},
        {.operand = "$", .value = 0},
        {.operand = "@", .value = 0},
        {.operand = "$+1", .value = 1},
        {.operand = "<5", .value = 5},
        {.operand = ">5", .value = 5},
        {.operand = "5 + 3", .value = 5},
        {.operand = "5\t+3", .value = 5},
        {.operand = "5;comment", .value = 5},
        {.operand = "*", .value = 0x1000, .before = " org $1000\n", .at = 0x1000},
        {.operand = "*+2", .value = 0x1002, .before = " org $1000\n", .at = 0x1000},
        {.operand = "**2", .value = 0x2000, .before = " org $1000\n", .at = 0x1000},
        {.operand = "-*", .value = 0xF000, .before = " org $1000\n", .at = 0x1000},
        {.operand = "a.b$+1", .value = 4, .before = "a.b$ equ 3\n"},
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

TEST(Expressions, ListsEndAtABlank) {
    e2e::check({.name = "1,2 then a comment after a blank",
                .run = {.sources = {{"p.asm", " fdb 1,2 ,3\n"}}, .options = {"nol", "nocre"}},
                .out = assembling("p.asm") + counts(0, 0),
                .files = {{"p.s19", s1(0, {0x00, 0x01, 0x00, 0x02}) + s9()}}});
}

struct error_case {
    std::string operand;
    std::string message;
};

TEST(Expressions, Errors) {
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
