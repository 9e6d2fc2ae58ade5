// d=NAME[=VALUE]: a symbol defined before pass 1, its value in any radix,
// and what defines it again.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// Each word is checked through the object code: the one-line source stores the symbol with fdb, so
// the two data bytes of the S1 record are the symbol's value. A value is kept modulo 65536, which
// is why -1 is expected as 0xFFFF and 70000 as 70000 - 65536 = 4464.
TEST(CommandSymbols, ValuesInEachRadix) {
    struct row {
        const char *word;
        // Must match the name inside word, since the source line is built from it. Designated
        // initializers follow declaration order, so a row that sets it puts it between word and
        // value.
        const char *name = "N"; // the symbol the word defines
        // Already reduced to 0..0xFFFF, because only its low 16 bits are compared.
        int value;              // worked out by hand
    };
    const std::vector<row> rows = {
        {.word = "d=N", .value = 1},
        {.word = "d=N=12", .value = 12},
        {.word = "d=N=$1f", .value = 0x1F},
        {.word = "d=N=$FFFF", .value = 0xFFFF},
        {.word = "d=N=@17", .value = 15},
        {.word = "d=N=%101", .value = 5},
        {.word = "d=N=-1", .value = 0xFFFF},
        {.word = "d=N=-$10", .value = 0xFFF0},
        {.word = "d=N=70000", .value = 4464},
        {.word = "d=N=0", .value = 0},
        {.word = "d=n_9.$=3", .name = "n_9.$", .value = 3},
    };
    // The high byte comes first: 4464 is 0x1170, so that row expects 0x11, 0x70.
    for (const row &r : rows)
        e2e::check({.name = r.word,
                    .run = {.sources = {{"p.asm", std::string(" fdb ") + r.name + "\n"}},
                            .options = {"nol", "nocre", r.word}},
                    .out = assembling("p.asm") + counts(0, 0),
                    .files = {{"p.s19", s1(0, {static_cast<std::uint8_t>(r.value >> 8),
                                               static_cast<std::uint8_t>(r.value & 0xFF)}) +
                                            s9()}}});
}

TEST(CommandSymbols, DefinedOnLineZero) {
    e2e::check(
        {.name = "symbol table and cross-reference",
         .run = {.sources = {{"p.asm", " ldaa #FAST\n"}}, .options = {"nol", "s", "d=FAST=3"}},
         .out = assembling("p.asm") + form_feed + symbol_row("FAST", 3) + "\n" + form_feed +
                symbol_row("FAST", 3) + " *0000 0001 \n" + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x86, 0x03}) + s9()}}});
}

// A clash inside the source is reported with its file and line, one between option words with the
// word itself. Both count as one error and end with status 1, before any "Assembling" line. An
// equal value is no excuse: in "a label", N would be address 0, just what d=N=0 gave it. The last
// case is the counterpart: N is 1 and n is 2, so fdb N,n gives 00 01 00 02.
TEST(CommandSymbols, WhatDefinesItAgain) {
    const std::vector<e2e_case> cases = {
        {.name = "a source line",
         .run = {.sources = {{"p.asm", " nop\nN equ 2\n"}}, .options = {"d=N"}},
         .out = error("p.asm", 2, "Symbol Redefined") + counts(1, 0),
         .status = 1},
        {.name = "a label",
         .run = {.sources = {{"p.asm", "N nop\n"}}, .options = {"d=N=0"}},
         .out = error("p.asm", 1, "Symbol Redefined") + counts(1, 0),
         .status = 1},
        {.name = "the same word twice",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"d=N=1", "d=N=2"}},
         .out = "as: d=N=2: Symbol Redefined\n" + counts(1, 0),
         .status = 1},
        {.name = "a name asm-b predefines",
         .run = {.program = "asm-b", .sources = {{"p.asm", " nop\n"}}, .options = {"d=x=5"}},
         .out = "as: d=x=5: Symbol Redefined\n" + counts(1, 0),
         .status = 1},
        {.name = "case tells names apart",
         .run = {.sources = {{"p.asm", "n equ 2\n fdb N,n\n"}}, .options = {"nol", "nocre", "d=N"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x00, 0x01, 0x00, 0x02}) + s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// Malformed words are not counted as errors: the run ends with status 255 and the message is the
// whole output, with no counts after it. "d=N=" is refused although "d=N" means 1, and a name of
// 16 characters is refused here, where a label that long in a source only draws a warning.
TEST(CommandSymbols, WordsThatStopTheRun) {
    const std::vector<e2e_case> cases = {
        {.name = "a value that is not a number",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"d=N=zz"}},
         .out = "Not a number in option word d=N=zz\n",
         .status = 255},
        {.name = "digits beyond the radix",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"d=N=%102"}},
         .out = "Not a number in option word d=N=%102\n",
         .status = 255},
        {.name = "an empty value",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"d=N="}},
         .out = "Not a number in option word d=N=\n",
         .status = 255},
        {.name = "a name that starts with a digit",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"d=1N"}},
         .out = "Illegal symbol name in option word d=1N\n",
         .status = 255},
        {.name = "a name of 16 characters",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"d=abcdefghijklmnop"}},
         .out = "Illegal symbol name in option word d=abcdefghijklmnop\n",
         .status = 255},
        {.name = "no name",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"d="}},
         .out = "Illegal symbol name in option word d=\n",
         .status = 255},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// With gnu the message moves to standard error and starts with the program's name instead of "as".
// It names the word where a file and line would stand, while the counts stay on standard output.
TEST(CommandSymbols, GnuFormNamesTheWord) {
    e2e::outcome r =
        e2e::run({.program = "asm-b", .sources = {{"p.asm", " nop\n"}}, .options = {"gnu", "d=y"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "asm-b: error: d=y: Symbol Redefined\n");
    EXPECT_EQ(r.out, counts(1, 0));
}

} // namespace
