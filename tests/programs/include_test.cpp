// INCLUDE: where a name is found, what cannot be included, END inside an
// included file, and the file and line that diagnostics name in both forms.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// Assembles programs spread over several files and checks which file each INCLUDE opens, which
// ones it refuses, and how listing lines and diagnostics are numbered. Two numberings run side by
// side: the listing counts lines across all files, while a diagnostic gives the file as it was
// opened and the line within it. Many cases plant an unknown mnemonic in a file that must not be
// opened, or after a line where reading must stop, so a wrong choice shows up as an error. The
// options here silence the listing and cross-reference where only the object matters.
const std::vector<std::string> quiet = {"nol", "nocre"};

// A chain of files: main.asm includes f1.inc, f1.inc includes f2.inc, ...,
// the last one holds a nop.
e2e::job chain(int included, std::vector<std::string> options) {
    // The named source counts as an open file too, so chain(15) has sixteen files open at its
    // deepest point and chain(16) would need seventeen. The count must be at least 1, since
    // main.asm includes f1.inc in any case.
    e2e::job j = {.sources = {{"main.asm", " include f1.inc\n"}}, .options = options};
    // For a count of 2 this adds f1.inc, which includes f2.inc, and f2.inc, which holds the nop.
    for (int i = 1; i <= included; ++i)
        j.extra.push_back(
            {"f" + std::to_string(i) + ".inc",
             i < included ? " include f" + std::to_string(i + 1) + ".inc\n" : " nop\n"});
    return j;
}

// A byte-order mark before line 1 of an included file, at any depth, is no
// part of that line; pass 2 reads the same bytes and finds them unchanged.
TEST(Include, ByteOrderMarkOfAnIncludedFileIsSkipped) {
    // These three bytes are the byte-order mark in UTF-8. Left in place, they would become part of
    // the label here in a.inc and would push the leading blank of b.inc out of the first column.
    const std::string mark = "\xEF\xBB\xBF";
    // The label here stands on an include line and takes the address reached at that point, 0000,
    // which the fdb then stores after the swi. The expected listing shows the lines without the
    // mark and numbers them 1 to 4 through all three files.
    const e2e_case c = {
        .name = "a mark in the file included and in the one it includes",
        .run = {.sources = {{"main.asm", " include a.inc\n fdb here\n"}},
                .options = {"nocre"},
                .extra = {{"a.inc", mark + "here include b.inc\n"}, {"b.inc", mark + " swi\n"}}},
        .out = assembling("main.asm") + list(1, no_address, {}, " include a.inc") +
               list(2, no_address, {}, "here include b.inc") + list(3, 0, {0x3F}, " swi") +
               list(4, 1, {0x00, 0x00}, " fdb here") + counts(0, 0),
        .files = {{"main.s19", s1(0, {0x3F, 0x00, 0x00}) + s9()}}};
    e2e::check(c);
}

TEST(Include, WhereANameIsFound) {
    // The copies that hold bogus are the ones a wrong search order would pick. In the first case
    // b.inc must come from sub, the folder of the file that includes it, and not from the current
    // folder. With i=one and i=two/, x.inc is taken from the first folder and y.inc, missing
    // there, from the second; a slash at the end of a folder name makes no difference. The label
    // on an include line gets the address before the included code: the nop is at 0000, so here is
    // 0001, where the swi goes.
    const std::vector<e2e_case> cases = {
        {.name = "beside the including file, which is in a folder of its own",
         .run = {.sources = {{"main.asm", " include sub/a.inc\n"}},
                 .options = {"nocre"},
                 .extra = {{"sub/a.inc", " include b.inc\n nop\n"},
                           {"sub/b.inc", " swi\n"},
                           {"b.inc", " bogus\n"}}},
         .out = assembling("main.asm") + list(1, no_address, {}, " include sub/a.inc") +
                list(2, no_address, {}, " include b.inc") + list(3, 0, {0x3F}, " swi") +
                list(4, 1, {0x01}, " nop") + counts(0, 0),
         .files = {{"main.s19", s1(0, {0x3F, 0x01}) + s9()}}},
        {.name = "in the i= folders, in their order",
         .run = {.sources = {{"main.asm", " include x.inc\n include y.inc\n"}},
                 .options = {"nol", "nocre", "i=one", "i=two/"},
                 .extra = {{"one/x.inc", " nop\n"},
                           {"two/x.inc", " bogus\n"},
                           {"two/y.inc", " swi\n"}}},
         .out = assembling("main.asm") + counts(0, 0),
         .files = {{"main.s19", s1(0, {0x01, 0x3F}) + s9()}}},
        {.name = "beside the including file before the i= folders",
         .run = {.sources = {{"main.asm", " include x.inc\n"}},
                 .options = {"nol", "nocre", "i=one"},
                 .extra = {{"x.inc", " swi\n"}, {"one/x.inc", " bogus\n"}}},
         .out = assembling("main.asm") + counts(0, 0),
         .files = {{"main.s19", s1(0, {0x3F}) + s9()}}},
        {.name = "an i= folder is relative to the current folder, not to the source",
         .run = {.sources = {{"src/main.asm", " include x.inc\n"}},
                 .options = {"nol", "nocre", "i=inc"},
                 .extra = {{"inc/x.inc", " nop\n"}, {"src/inc/x.inc", " bogus\n"}}},
         .out = assembling("src/main.asm") + counts(0, 0),
         .files = {{"src/main.s19", s1(0, {0x01}) + s9()}}},
        {.name = "blanks in a quoted name",
         .run = {.sources = {{"main.asm", " include \"my defs.inc\" the rest is comment\n"}},
                 .options = {"nocre"},
                 .extra = {{"my defs.inc", " nop\n"}}},
         .out = assembling("main.asm") +
                list(1, no_address, {}, " include \"my defs.inc\" the rest is comment") +
                list(2, 0, {0x01}, " nop") + counts(0, 0),
         .files = {{"main.s19", s1(0, {0x01}) + s9()}}},
        {.name = "a label on the include line takes the location counter",
         .run = {.sources = {{"main.asm", " nop\nhere include x.inc\n fdb here\n"}},
                 .options = quiet,
                 .extra = {{"x.inc", " swi\n"}}},
         .out = assembling("main.asm") + counts(0, 0),
         .files = {{"main.s19", s1(0, {0x01, 0x3F, 0x00, 0x01}) + s9()}}},
        {.name = "fifteen files included in a chain: sixteen open",
         .run = chain(15, quiet),
         .out = assembling("main.asm") + counts(0, 0),
         .files = {{"main.s19", s1(0, {0x01}) + s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

TEST(Include, WhatCannotBeIncluded) {
    const std::vector<e2e_case> cases = {
        {.name = "a name found nowhere",
         .run = {.sources = {{"main.asm", " nop\n include gone.inc\n"}},
                 .options = {"i=one"},
                 .dirs = {"one"}},
         .out = error("main.asm", 2, "Include file not found: gone.inc") + counts(1, 0),
         .status = 1},
        {.name = "a folder is not a file",
         .run = {.sources = {{"main.asm", " include d\n"}}, .dirs = {"d"}},
         .out = error("main.asm", 1, "Include file not found: d") + counts(1, 0),
         .status = 1},
        {.name = "a file that includes itself",
         .run = {.sources = {{"main.asm", " include a.inc\n"}},
                 .extra = {{"a.inc", " nop\n include a.inc\n"}}},
         .out = error("a.inc", 2, "Include loop: a.inc") + counts(1, 0),
         .status = 1},
        {.name = "a loop through two files",
         .run = {.sources = {{"main.asm", " include a.inc\n"}},
                 .extra = {{"a.inc", " include b.inc\n"}, {"b.inc", " include a.inc\n"}}},
         .out = error("b.inc", 1, "Include loop: a.inc") + counts(1, 0),
         .status = 1},
        {.name = "a loop back to the named source",
         .run = {.sources = {{"main.asm", " include a.inc\n"}},
                 .extra = {{"a.inc", " include main.asm\n"}}},
         .out = error("a.inc", 1, "Include loop: main.asm") + counts(1, 0),
         .status = 1},
        {.name = "the same file twice, one after the other, is no loop",
         .run = {.sources = {{"main.asm", " include a.inc\n include a.inc\n"}},
                 .options = quiet,
                 .extra = {{"a.inc", " nop\n"}}},
         .out = assembling("main.asm") + counts(0, 0),
         .files = {{"main.s19", s1(0, {0x01, 0x01}) + s9()}}},
        {.name = "sixteen files included in a chain: seventeen open",
         .run = chain(16, {}),
         .out = error("f15.inc", 1, "Include nesting too deep") + counts(1, 0),
         .status = 1},
        {.name = "no name",
         .run = {.sources = {{"main.asm", " include\n include \"\"\n"}}},
         .out = error("main.asm", 1, "Include needs a file name") +
                error("main.asm", 2, "Include needs a file name") + counts(2, 0),
         .status = 2},
        {.name = "a quote never closed",
         .run = {.sources = {{"main.asm", " include \"a.inc\n"}}, .extra = {{"a.inc", " nop\n"}}},
         .out = error("main.asm", 1, "Missing Delimiter") + counts(1, 0),
         .status = 1},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// END in an included file ends the named source that includes it; the next
// named source is still assembled, and "Assembling" names only named
// sources.
TEST(Include, EndInsideEndsTheNamedSource) {
    e2e::check({.name = "end in an included file",
                .run = {.sources = {{"a.asm", " include e.inc\n bogus\n"}, {"b.asm", " nop\n"}},
                        .options = {"nocre"},
                        .extra = {{"e.inc", " swi\n end\n bogus\n"}}},
                .out = assembling("a.asm") + list(1, no_address, {}, " include e.inc") +
                       list(2, 0, {0x3F}, " swi") + list(3, 1, {}, " end") + assembling("b.asm") +
                       list(4, 1, {0x01}, " nop") + counts(0, 0),
                .files = {{"a.s19", s1(0, {0x3F}) + s1(1, {0x01}) + s9()}}});
}

// The label has sixteen characters, enough for the length warning, yet the nop after it is still
// assembled.
const std::string warned_line = "abcdefghijklmnop nop\n";

TEST(Include, DiagnosticsNameTheFileAsOpenedAndItsOwnLine) {
    const std::vector<e2e_case> cases = {
        {.name = "an error in an included file",
         .run = {.sources = {{"main.asm", " nop\n include sub/a.inc\n"}},
                 .extra = {{"sub/a.inc", " nop\n frob\n"}}},
         .out = error("sub/a.inc", 2, "Unrecognized Mnemonic") + counts(1, 0),
         .status = 1},
        {.name = "a warning in an included file, in both passes, and the line after it",
         .run = {.sources = {{"main.asm", " include x.inc\n nop\n"}},
                 .options = {"nocre"},
                 .extra = {{"x.inc", warned_line}}},
         .out = warning("x.inc", 1, "Label too long") + assembling("main.asm") +
                list(1, no_address, {}, " include x.inc") + warning("x.inc", 1, "Label too long") +
                list(2, 0, {0x01}, "abcdefghijklmnop nop") + list(3, 1, {0x01}, " nop") +
                counts(0, 1),
         .files = {{"main.s19", s1(0, {0x01, 0x01}) + s9()}}},
        {.name = "an error after the included file names the including one again",
         .run = {.sources = {{"main.asm", " include x.inc\n frob\n"}},
                 .extra = {{"x.inc", " nop\n nop\n nop\n"}}},
         .out = error("main.asm", 2, "Unrecognized Mnemonic") + counts(1, 0),
         .status = 1},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// With gnu, each diagnostic in an included file is followed by the include
// lines that led to it, the innermost first.
TEST(Include, GnuFormNotesEachIncludeUpTheChain) {
    e2e::job j = {.args = {"main.asm", "-", "gnu", "i=lib"},
                  .extra = {{"main.asm", " nop\n include sub/a.inc\n frob\n"},
                            {"sub/a.inc", "* a\n include b.inc\n"},
                            {"lib/b.inc", " ldaa 5,y\n zork\n"}}};
    e2e::outcome r = e2e::run(j);
    // The status counts the two errors, zork and frob; the warning adds nothing to it.
    EXPECT_EQ(r.status, 2);
    // With gnu the diagnostics go to the error stream, so only the counts are left here. The notes
    // count neither as errors nor as warnings.
    EXPECT_EQ(r.out, counts(2, 1));
    EXPECT_EQ(r.err, "lib/b.inc:1: warning: Indexed Addressing Assumed\n"
                     "sub/a.inc:2: note: included from here\n"
                     "main.asm:2: note: included from here\n"
                     "lib/b.inc:2: error: Unrecognized Mnemonic\n"
                     "sub/a.inc:2: note: included from here\n"
                     "main.asm:2: note: included from here\n"
                     "main.asm:3: error: Unrecognized Mnemonic\n");
}

} // namespace
