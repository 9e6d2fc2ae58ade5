// The ranks of the operators by choice: "prec" on the command line, OPT PREC
// and OPT NOPREC part-way through a source, each pass starting from the
// command line's choice, and "precwarn" naming exactly the expressions whose
// value the choice changes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;

namespace {

// ldaa 2+3*$40 is $C2 with the ranks of C, a direct address (96 C2), and
// $140 read left to right, an extended one (B6 01 40): a pass that read it
// otherwise than the other would move every label after it.
TEST(Precedence, OptSwitchesFromItsLineOnInBothPasses) {
    const std::string source = " fdb 2+3*4\n"
                               " opt prec\n"
                               " fdb 2+3*4\n"
                               " ldaa 2+3*$40\n"
                               " fdb last-2*2\n"
                               " opt noprec\n"
                               " fdb 2+3*4\n"
                               "last fdb *\n";
    e2e::check(
        {.name = "opt prec, then opt noprec",
         .run = {.sources = {{"p.asm", source}}, .options = {"nocre"}},
         .out = assembling("p.asm") + list(1, 0, {0, 20}, " fdb 2+3*4") +
                list(2, no_address, {}, " opt prec") + list(3, 2, {0, 14}, " fdb 2+3*4") +
                list(4, 4, {0x96, 0xC2}, " ldaa 2+3*$40") + list(5, 6, {0, 6}, " fdb last-2*2") +
                list(6, no_address, {}, " opt noprec") + list(7, 8, {0, 20}, " fdb 2+3*4") +
                list(8, 10, {0, 10}, "last fdb *") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0, 20, 0, 14, 0x96, 0xC2, 0, 6, 0, 20, 0, 10}) + s9()}}});
}

// Pass 1 ends with noprec; pass 2 starts again from the command line's prec.
TEST(Precedence, EachPassStartsFromTheCommandLine) {
    const std::string source = " ldaa 2+3*$40\n"
                               " opt noprec\n"
                               " ldaa 2+3*$40\n"
                               "here fdb here\n";
    e2e::check({.name = "prec, then opt noprec",
                .run = {.sources = {{"p.asm", source}}, .options = {"nol", "nocre", "prec"}},
                .out = assembling("p.asm") + counts(0, 0),
                .files = {{"p.s19", s1(0, {0x96, 0xC2, 0xB6, 0x01, 0x40, 0, 5}) + s9()}}});
}

// Before the words came, each was refused.
TEST(Precedence, WordsUnknownBeforeAreRefusedNoMore) {
    e2e::check({.name = "opt prec,noprec,prec",
                .run = {.sources = {{"p.asm", " opt prec,noprec,prec\n fcb 1+1*2\n"}},
                        .options = {"nol", "nocre"}},
                .out = assembling("p.asm") + counts(0, 0),
                .files = {{"p.s19", s1(0, {3}) + s9()}}});
}

struct warn_case {
    std::string operand;
    // The value assembled (left to right), and the two readings of the
    // warning; no warning when both are empty.
    std::uint16_t value;
    std::string in_order = {};
    std::string ranked = {};
    std::string after = {}; // lines behind the FDB line
};

TEST(Precedence, WarnsExactlyWhereTheValueChanges) {
    const std::vector<warn_case> cases = {
        {.operand = "2+3*4", .value = 20, .in_order = "20", .ranked = "14"},
        {.operand = "1-2*3", .value = 0xFFFD, .in_order = "-3", .ranked = "-5"},
        {.operand = "$E000+$100*2", .value = 0xC200, .in_order = "-15872", .ranked = "-7680"},
        {.operand = "4|1&2", .value = 0, .in_order = "0", .ranked = "4"},
        {.operand = "3<<2+1", .value = 13, .in_order = "13", .ranked = "24"},
        {.operand = "(2+3*4)*2", .value = 40, .in_order = "40", .ranked = "28"},
        {.operand = "2+3*four",
         .value = 20,
         .in_order = "20",
         .ranked = "14",
         .after = "four equ 4\n"},
        // The same value either way: no warning, also where a part differs.
        {.operand = "2*3+4", .value = 10},
        {.operand = "(2+3)*4", .value = 20},
        {.operand = "10-4-3", .value = 3},
        {.operand = "1+2<<3", .value = 24},
        {.operand = "7%4*2", .value = 6},
        {.operand = "(2+3*4)*0", .value = 0},
        {.operand = "2+3*one", .value = 5, .after = "one equ 1\n"},
    };
    for (const warn_case &c : cases) {
        const bool warns = !c.in_order.empty();
        e2e::check({.name = c.operand.c_str(),
                    .run = {.sources = {{"p.asm", " fdb " + c.operand + "\n" + c.after}},
                            .options = {"nol", "nocre", "gnu", "precwarn"}},
                    .out = assembling("p.asm") + counts(0, warns ? 1 : 0),
                    .err = warns ? "p.asm:1: warning: Precedence changes the value: " + c.in_order +
                                       " left to right, " + c.ranked + " with precedence\n"
                                 : "",
                    .files = {{"p.s19", s1(0, {static_cast<std::uint8_t>(c.value >> 8),
                                               static_cast<std::uint8_t>(c.value)}) +
                                            s9()}}});
    }
}

// The fixed form shows a warning in pass 1 and again in pass 2's listing;
// with prec the value assembled is the ranked one. Pass 1 puts 0 for a name
// not yet defined, and 2+3*0 would differ (0 against 2): that provisional
// reading warns in neither pass.
TEST(Precedence, WarningsInTheFixedFormAndWithPrec) {
    const std::string message =
        "Precedence changes the value: 20 left to right, 14 with precedence";
    e2e::check({.name = "precwarn prec",
                .run = {.sources = {{"p.asm", " fdb 2+3*one\n fdb 2+3*4\none equ 1\n"}},
                        .options = {"nocre", "prec", "precwarn"}},
                .out = warning("p.asm", 2, message) + assembling("p.asm") +
                       list(1, 0, {0, 5}, " fdb 2+3*one") + warning("p.asm", 2, message) +
                       list(2, 2, {0, 14}, " fdb 2+3*4") + list(3, 1, {}, "one equ 1") +
                       counts(0, 1),
                .files = {{"p.s19", s1(0, {0, 5, 0, 14}) + s9()}}});
}

// Division by zero is reported for the reading in effect only: 1+1*0 is 0
// left to right and 1 with the ranks of C.
TEST(Precedence, DivisionByZeroOfTheReadingInEffect) {
    const std::string source = " fdb 4/(1+1*0)\n";
    e2e::check({.name = "left to right",
                .run = {.sources = {{"p.asm", source}}, .options = {"nol", "nocre"}},
                .out = assembling("p.asm") + error("p.asm", 1, "Division by zero") + counts(1, 0),
                .status = 1});
    e2e::check({.name = "prec",
                .run = {.sources = {{"p.asm", source}}, .options = {"nol", "nocre", "prec"}},
                .out = assembling("p.asm") + counts(0, 0),
                .files = {{"p.s19", s1(0, {0, 4}) + s9()}}});
    e2e::check({.name = "precwarn",
                .run = {.sources = {{"p.asm", source}}, .options = {"nol", "nocre", "precwarn"}},
                .out = warning("p.asm", 1,
                               "Precedence changes the value: 0 left to right, 4 with precedence") +
                       assembling("p.asm") + error("p.asm", 1, "Division by zero") + counts(1, 0),
                .status = 1});
}

} // namespace
