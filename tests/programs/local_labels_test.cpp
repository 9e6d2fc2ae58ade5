// Local labels 1$ to 99999$: the stretch each one belongs to, forward and
// backward, across files and expansions; duplicates, misses, and the tables
// that leave them out. Branch offsets are worked out by hand: the target
// less the address after the two-byte branch.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

const std::vector<std::string> quiet = {"nol", "nocre"};

TEST(LocalLabels, BelongToTheStretchTheyStandIn) {
    const std::vector<e2e_case> cases = {
        // 1$ at 0000, bra at 0001 (0 - 3 = fd), bra at 0003 to 2$ at 0005 (0).
        {.name = "backward and forward in one stretch",
         .run = {.sources = {{"p.asm", "1$ nop\n bra 1$\n bra 2$\n2$ nop\n"}}, .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x20, 0xFD, 0x20, 0x00, 0x01}) + s9()}}},
        // The 1$ of a's stretch (0002) from 0003: 2 - 5 = fd; EQU starts the
        // stretch of the last 1$ (0005): 5 - 7 = fe.
        {.name = "each ordinary label starts a stretch, an EQU too",
         .run = {.sources = {{"p.asm", "1$ nop\na nop\n1$ nop\n bra 1$\nb equ 7\n1$ bra 1$\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x01, 0x20, 0xFD, 0x20, 0xFE}) + s9()}}},
        {.name = "a label with a colon, and the same digits in two stretches",
         .run = {.sources = {{"p.asm", "10$: nop\n bra 10$\nx nop\n10$ bra 10$\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x20, 0xFD, 0x01, 0x20, 0xFE}) + s9()}}},
        // b.asm's 1$ at 0001, its bra at 0002: 1 - 4 = fd.
        {.name = "each named source starts a stretch",
         .run = {.sources = {{"a.asm", "1$ nop\n"}, {"b.asm", "1$ nop\n bra 1$\n"}},
                 .options = quiet},
         .out = assembling("a.asm") + assembling("b.asm") + counts(0, 0),
         .files = {{"a.s19", s1(0, {0x01}) + s1(1, {0x01, 0x20, 0xFD}) + s9()}}},
        // x.inc's 1$ at 0001 (bra at 0002: fd); its label y starts a stretch
        // of its own; back in p.asm, 1$ is p's at 0000 again (bra at 0005: f9).
        {.name = "an included file has its own, and the includer's goes on after it",
         .run = {.sources = {{"p.asm", "1$ nop\n include x.inc\n bra 1$\n"}},
                 .options = quiet,
                 .extra = {{"x.inc", "1$ nop\n bra 1$\ny nop\n"}}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x20, 0xFD, 0x01, 0x20, 0xF9}) + s9()}}},
        {.name = "five digits",
         .run = {.sources = {{"p.asm", "99999$ nop\n bra 99999$\n"}}, .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x20, 0xFD}) + s9()}}},
        {.name = "as a value",
         .run = {.sources = {{"p.asm", " org $1234\n1$ fdb 1$,2$+1\n2$ ldx #1$\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0x1234, {0x12, 0x34, 0x12, 0x39, 0xCE, 0x12, 0x34}) + s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

TEST(LocalLabels, DuplicatesMissesAndForms) {
    const std::vector<e2e_case> cases = {
        {.name = "twice in one stretch",
         .run = {.sources = {{"p.asm", "1$ nop\n1$ nop\n"}}, .options = quiet},
         .out = error("p.asm", 2, "Symbol Redefined") + counts(1, 0),
         .status = 1},
        {.name = "only in an earlier stretch",
         .run = {.sources = {{"p.asm", "1$ nop\nx nop\n bra 1$\n"}}, .options = quiet},
         .out =
             assembling("p.asm") + error("p.asm", 3, "symbol Undefined on pass 2") + counts(1, 0),
         .status = 1},
        {.name = "only in the next named source",
         .run = {.sources = {{"a.asm", " bra 1$\n"}, {"b.asm", "1$ nop\n"}}, .options = quiet},
         .out = assembling("a.asm") + error("a.asm", 1, "symbol Undefined on pass 2") +
                assembling("b.asm") + counts(1, 0),
         .status = 1},
        {.name = "six digits are no local label",
         .run = {.sources = {{"p.asm", "123456$ nop\n bra 123456$\n"}}, .options = quiet},
         .out = error("p.asm", 1, "Illegal Symbol Name") +
                error("p.asm", 2, "Improper character in expression") + counts(2, 0),
         .status = 2},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

TEST(LocalLabels, GnuFormNamesAMiss) {
    e2e::outcome r = e2e::run(
        {.sources = {{"p.asm", "1$ nop\nx nop\n bne 1$\n"}}, .options = {"nol", "nocre", "gnu"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "p.asm:3: error: symbol Undefined on pass 2: 1$\n");
}

// The tables show the ordinary names only; the uses of local labels are
// still counted as lines of the program (x is used on line 4).
TEST(LocalLabels, LeftOutOfTheSymbolTableAndCrossReference) {
    e2e::check({.name = "tables",
                .run = {.sources = {{"p.asm", "x nop\n1$ nop\n bra 1$\n fdb x\n"}},
                        .options = {"nol", "s"}},
                .out = assembling("p.asm") + form_feed + symbol_row("x", 0) + "\n" + form_feed +
                       symbol_row("x", 0) + " *0001 0004 \n" + counts(0, 0),
                .files = {{"p.s19", s1(0, {0x01, 0x01, 0x20, 0xFD, 0x00, 0x00}) + s9()}}});
}

} // namespace
