// Macros: the listing of definitions and expansions, arguments and the
// parameters that stand for them, nesting, conditions and local labels in
// bodies, both passes agreeing, and the messages of definitions and uses in
// both diagnostic forms. Bytes are worked out by hand from target A's
// opcodes (nop 01, swi 3f, ldaa # 86, ldaa direct 96, extended b6, staa
// direct 97, ldab # c6, decb 5a, bne 26, bra 20).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// Given to the cases that look at code bytes and messages alone: the expected output then holds no
// listing and no cross-reference, just the assembling line, any diagnostics and the counts.
const std::vector<std::string> quiet = {"nol", "nocre"};

// A listing line with a marker in place of the blank after the number: '+'
// for a line of an expansion, '-' for one a condition skipped.
std::string marked(char marker, int line, int address, const bytes &code, const std::string &text) {
    // The line is built by list as for plain source and then altered in one place, so expansion
    // lines keep the same columns as the others.
    std::string r = list(line, address, code, text);
    // Index 4 relies on list printing the number in exactly four characters, indexes 0 to 3. If
    // that width changes, this overwrites a digit or a character of the next field.
    r[4] = marker;
    return r;
}

// Twelve source lines, whose numbers definition_lines repeats. The call passes 2 and 4: outer
// hands 2 on to inner and keeps 4 for its ldaa. In inner, ifeq 2 is false, so the else branch
// gives fcb 2,1 (the argument, then the argument count), and the code is 02 01 86 04. The doubled
// backslashes are C++ escapes; the assembler sees \1, \2 and \#.
const std::string nested_source = "inner macro\n"
                                  " ifeq \\1\n"
                                  " nop\n"
                                  " else\n"
                                  " fcb \\1,\\#\n"
                                  " endc\n"
                                  " endm\n"
                                  "outer macro\n"
                                  " inner \\1\n"
                                  " ldaa #\\2\n"
                                  " endm\n"
                                  " outer 2,4\n";

std::string definition_lines() {
    return list(1, no_address, {}, "inner macro") + list(2, no_address, {}, " ifeq \\1") +
           list(3, no_address, {}, " nop") + list(4, no_address, {}, " else") +
           list(5, no_address, {}, " fcb \\1,\\#") + list(6, no_address, {}, " endc") +
           list(7, no_address, {}, " endm") + list(8, no_address, {}, "outer macro") +
           list(9, no_address, {}, " inner \\1") + list(10, no_address, {}, " ldaa #\\2") +
           list(11, no_address, {}, " endm") + list(12, no_address, {}, " outer 2,4");
}

TEST(Macros, ListingShowsTheCallThenEachExpandedLine) {
    // Each expanded line carries number 12, that of the outermost call, even where inner produced
    // it. Of the conditional's lines only the nop gets '-': the ifeq, else and endc lines are
    // themselves processed, so they get '+'. The call " inner 2" appears as a line of outer's
    // expansion before the lines it expands to.
    const std::vector<e2e_case> cases = {
        {.name = "expansions listed under the call's number",
         .run = {.sources = {{"p.asm", nested_source}}, .options = {"nocre"}},
         .out = assembling("p.asm") + definition_lines() +
                marked('+', 12, no_address, {}, " inner 2") +
                marked('+', 12, no_address, {}, " ifeq 2") +
                marked('-', 12, no_address, {}, " nop") + marked('+', 12, no_address, {}, " else") +
                marked('+', 12, 0, {0x02, 0x01}, " fcb 2,1") +
                marked('+', 12, no_address, {}, " endc") +
                marked('+', 12, 2, {0x86, 0x04}, " ldaa #4") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x02, 0x01, 0x86, 0x04}) + s9()}}},
        {.name = "noexp lists the call only",
         .run = {.sources = {{"p.asm", nested_source + " nop\n"}}, .options = {"nocre", "noexp"}},
         .out =
             assembling("p.asm") + definition_lines() + list(13, 4, {0x01}, " nop") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x02, 0x01, 0x86, 0x04, 0x01}) + s9()}}},
    };
    // check reports through EXPECT macros, so a failing case does not keep the later ones from
    // running, and the case's name is attached to each failure.
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// show puts its first argument between slashes for FCC and the number of
// arguments in a byte.
TEST(Macros, ArgumentsSplitAtCommasOutsideQuotesAndParentheses) {
    // call is the source line under test and also the name of its case. code is what the two body
    // lines give: the text of the first argument, then one byte with the number of arguments.
    struct row {
        const char *call;
        bytes code;
    };
    // With no argument the FCC string is empty and 00 alone remains; a comment is no argument. In
    // " show ,b" the first argument is empty but counts, hence 02. Quotes stay part of the
    // argument (22 at both ends), and a backslash keeps the quote after it from closing the
    // string. An apostrophe takes the next character with it, so in ',,x the first comma is data
    // and the second separates: 27 2C, then 02. Eleven arguments count as 0B, although parameters
    // by number stop at \9.
    const std::vector<row> rows = {
        {.call = " show", .code = {0x00}},
        {.call = " show ; a comment", .code = {0x00}},
        {.call = " show a,b,c", .code = {0x61, 0x03}},
        {.call = " show ,b", .code = {0x02}},
        {.call = " show a, b", .code = {0x61, 0x02}},
        {.call = " show \"a,b\"", .code = {0x22, 0x61, 0x2C, 0x62, 0x22, 0x01}},
        {.call = " show \"a b\",c", .code = {0x22, 0x61, 0x20, 0x62, 0x22, 0x02}},
        {.call = " show \"a\\\",b\"", .code = {0x22, 0x61, 0x5C, 0x22, 0x2C, 0x62, 0x22, 0x01}},
        {.call = " show (1,2),x", .code = {0x28, 0x31, 0x2C, 0x32, 0x29, 0x02}},
        {.call = " show ',,x", .code = {0x27, 0x2C, 0x02}},
        {.call = " show '(,x", .code = {0x27, 0x28, 0x02}},
        {.call = " show a,b,c,d,e,f,g,h,i,j,k", .code = {0x61, 0x0B}},
        {.call = " SHOW z", .code = {0x7A, 0x01}},
    };
    for (const row &r : rows) {
        std::string source =
            "show macro\n fcc /\\1/\n fcb \\#\n endm\n" + std::string(r.call) + "\n";
        e2e::check({.name = r.call,
                    .run = {.sources = {{"p.asm", source}}, .options = quiet},
                    .out = assembling("p.asm") + counts(0, 0),
                    .files = {{"p.s19", s1(0, r.code) + s9()}}});
    }
}

// Covers what is replaced in a body and what is left alone. In the first case \0 and \x come out
// as 5C 30 and 5C 78, \9 adds nothing, and \1 gives q, 71.
TEST(Macros, ParametersAndOtherBackslashes) {
    // In the second case both expansions define a label. Without a different number from \@ the
    // second would redefine the first. Each expansion is a nop and a two-byte bra, three bytes, so
    // both branches have the offset -3, FD. The s option prints the symbol table, which shows the
    // names the numbers made: l1 and l2.
    const std::vector<e2e_case> cases = {
        // \0 and \x stay as they are; \9 of a call with one argument is empty.
        {.name = "only \\1 to \\9, \\# and \\@ are replaced",
         .run = {.sources = {{"p.asm", "m macro\n fcc /\\0\\x\\9\\1/\n endm\n m q\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x5C, 0x30, 0x5C, 0x78, 0x71}) + s9()}}},
        // l1 at 0000 and l2 at 0003, each branch to its own: 0 - 3, 3 - 6.
        {.name = "\\@ counts the expansions",
         .run = {.sources = {{"p.asm", "lp macro\nl\\@ nop\n bra l\\@\n endm\n lp\n lp\n"}},
                 .options = {"nol", "nocre", "s"}},
         .out = assembling("p.asm") + form_feed + symbol_row("l1", 0) + "\n" + symbol_row("l2", 3) +
                "\n" + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x20, 0xFD, 0x01, 0x20, 0xFD}) + s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// m1 calls m2 ... the last one holds a nop; m1 is called on the last line.
std::string chain(int levels) {
    std::string source;
    for (int i = 1; i <= levels; ++i)
        source += "m" + std::to_string(i) + " macro\n" +
                  (i < levels ? " m" + std::to_string(i + 1) : std::string(" nop")) + "\n endm\n";
    return source + " m1\n";
}

// Sixteen levels of expansion are accepted and a seventeenth is an error. Errors from inside an
// expansion carry the line of the outermost call, not the body line that caused them.
TEST(Macros, NestingConditionsAndLocalLabels) {
    // The macro r calls itself twice in its body, so going on after the limit would give tens of
    // thousands of messages; the case wants exactly one. A conditional must open and close within
    // the same expansion, which the two cases on IF and ENDC check from either side. END inside a
    // body stops both the rest of the body and the rest of the file, so neither swi is assembled
    // and 01 is the only byte. After a body's include the expansion carries on: 01 from the
    // included file, then 3F.
    const std::vector<e2e_case> cases = {
        {.name = "16 levels",
         .run = {.sources = {{"p.asm", chain(16)}}, .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01}) + s9()}}},
        {.name = "17 levels, reported at the call",
         .run = {.sources = {{"p.asm", chain(17)}}, .options = quiet},
         .out = error("p.asm", 52, "Macro nesting too deep") + counts(1, 0),
         .status = 1},
        {.name = "a macro that calls itself stops at the limit, once",
         .run = {.sources = {{"p.asm", "r macro\n r\n r\n endm\n r\n"}}, .options = quiet},
         .out = error("p.asm", 5, "Macro nesting too deep") + counts(1, 0),
         .status = 1},
        {.name = "conditions decided at each expansion",
         .run = {.sources = {{"p.asm", "pick macro\n ifeq \\1\n nop\n else\n swi\n endc\n endm\n"
                                       " pick 0\n pick 1\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x3F}) + s9()}}},
        {.name = "a conditional left open in a body",
         .run = {.sources = {{"p.asm", "m macro\n ifeq 0\n endm\n nop\n m\n"}}, .options = quiet},
         .out = error("p.asm", 5, "IF without ENDC") + counts(1, 0),
         .status = 1},
        {.name = "a body cannot close the caller's conditional",
         .run = {.sources = {{"p.asm", "m macro\n endc\n endm\n ifeq 0\n m\n endc\n"}},
                 .options = quiet},
         .out = error("p.asm", 5, "ENDC without IF") + counts(1, 0),
         .status = 1},
        // The caller's 1$ at 0000; the expansion's at 0002 (bne at 0003: fd);
        // after it the caller's again (bne at 0005: 0 - 7 = f9).
        {.name = "an expansion has its own local labels",
         .run = {.sources = {{"p.asm", "wait macro\n1$ decb\n bne 1$\n endm\n1$ ldab #2\n wait\n"
                                       " bne 1$\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0xC6, 0x02, 0x5A, 0x26, 0xFD, 0x26, 0xF9}) + s9()}}},
        // Pass 1 met fwd before its definition in the first expansion only:
        // that one takes the extended form in both passes.
        {.name = "forward references in expansions",
         .run = {.sources = {{"p.asm",
                              "ld macro\n ldaa \\1\n endm\n ld fwd\n ld 5\nfwd equ $10\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0xB6, 0x00, 0x10, 0x96, 0x05}) + s9()}}},
        {.name = "a label on the call takes the location",
         .run = {.sources = {{"p.asm",
                              "two macro\n nop\n nop\n endm\n nop\nhere two\n fdb here\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x01, 0x00, 0x01}) + s9()}}},
        {.name = "END in an expansion ends the named source",
         .run = {.sources = {{"p.asm", "stop macro\n nop\n end\n swi\n endm\n stop\n swi\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01}) + s9()}}},
        {.name = "a body's include",
         .run = {.sources = {{"p.asm", "m macro\n include x.inc\n swi\n endm\n m\n"}},
                 .options = quiet,
                 .extra = {{"x.inc", " nop\n"}}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x3F}) + s9()}}},
    };
    // A case without a files entry also checks that no p.s19 is left, since check compares the
    // full set of files in the directory. The failing cases here thus show that an error leaves no
    // object file.
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// Names compare without regard to case, against mnemonics, directives and other macros alike, and
// may have nine characters at most. A macro has to be defined above its first use; pass 1 already
// rejects an earlier one.
TEST(Macros, DefinitionsAndTheirMessages) {
    // Where an error comes up in pass 1, the expected output has no assembling line. The undefined
    // symbol in the last case is found in pass 2, so its message follows that line. A missing ENDM
    // is reported at the line that opens the definition, 2, not at the end of the file. The label
    // on ENDM is an error, but the ENDM still closes m: two errors are counted, with none for a
    // missing ENDM. In each failing case the status equals the error count.
    const std::vector<e2e_case> cases = {
        {.name = "named like an instruction",
         .run = {.sources = {{"p.asm", "nop macro\n endm\n"}}, .options = quiet},
         .out = error("p.asm", 1, "Macro name is a mnemonic") + counts(1, 0),
         .status = 1},
        {.name = "named like a directive, in capitals",
         .run = {.sources = {{"p.asm", "FCB macro\n endm\n"}}, .options = quiet},
         .out = error("p.asm", 1, "Macro name is a mnemonic") + counts(1, 0),
         .status = 1},
        {.name = "ten characters",
         .run = {.sources = {{"p.asm", "abcdefghij macro\n endm\n"}}, .options = quiet},
         .out = error("p.asm", 1, "Macro name too long") + counts(1, 0),
         .status = 1},
        {.name = "nine characters",
         .run = {.sources = {{"p.asm", "abcdefghi macro\n nop\n endm\n abcdefghi\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01}) + s9()}}},
        {.name = "defined again, in other case",
         .run = {.sources = {{"p.asm", "m macro\n endm\nM macro\n endm\n"}}, .options = quiet},
         .out = error("p.asm", 3, "Macro redefined") + counts(1, 0),
         .status = 1},
        {.name = "used before its definition",
         .run = {.sources = {{"p.asm", " m\nm macro\n endm\n"}}, .options = quiet},
         .out = error("p.asm", 1, "Unrecognized Mnemonic") + counts(1, 0),
         .status = 1},
        {.name = "a definition inside a definition",
         .run = {.sources = {{"p.asm", "m macro\nn macro\n endm\n"}}, .options = quiet},
         .out = error("p.asm", 2, "Nested macro definition") + counts(1, 0),
         .status = 1},
        {.name = "a definition that an argument makes",
         .run = {.sources = {{"p.asm", "m macro\nn \\1\n endm\n m macro\n"}}, .options = quiet},
         .out = error("p.asm", 4, "Nested macro definition") + counts(1, 0),
         .status = 1},
        {.name = "no ENDM before the file ends",
         .run = {.sources = {{"p.asm", " nop\nm macro\n nop\n"}}, .options = quiet},
         .out = error("p.asm", 2, "MACRO without ENDM") + counts(1, 0),
         .status = 1},
        {.name = "ENDM alone, and a label on ENDM",
         .run = {.sources = {{"p.asm", " endm\nm macro\nx endm\n"}}, .options = quiet},
         .out = error("p.asm", 1, "ENDM without MACRO") +
                error("p.asm", 3, "Label not allowed here") + counts(2, 0),
         .status = 2},
        {.name = "no name",
         .run = {.sources = {{"p.asm", " macro\n endm\n"}}, .options = quiet},
         .out = error("p.asm", 1, "MACRO requires label") + counts(1, 0),
         .status = 1},
        {.name = "the name is no symbol",
         .run = {.sources = {{"p.asm", "m macro\n endm\n fdb m\n"}}, .options = quiet},
         .out =
             assembling("p.asm") + error("p.asm", 3, "symbol Undefined on pass 2") + counts(1, 0),
         .status = 1},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// twice, defined in defs.inc, puts its argument on two lines; outer calls
// it from its second body line.
const std::vector<e2e::file> erring_expansion = {
    {"p.asm", " include defs.inc\n nop\n twice frob\n outer\n"},
    {"defs.inc", "twice macro\n \\1\n \\1\n endm\nouter macro\n nop\n twice zork\n endm\n"}};

// twice has two bad body lines and is expanded two times, once directly and once through outer,
// which makes the four errors. The run uses args, not sources, so that defs.inc is written to the
// directory without being named on the command line.
TEST(Macros, ErrorsInsideAnExpansionNameTheCall) {
    // This form gives only the line of the call in p.asm, 3 or 4, so the two errors of one
    // expansion read exactly alike.
    e2e::check({.name = "fixed form",
                .run = {.args = {"p.asm", "-", "nol"}, .extra = erring_expansion},
                .out = error("p.asm", 3, "Unrecognized Mnemonic") +
                       error("p.asm", 3, "Unrecognized Mnemonic") +
                       error("p.asm", 4, "Unrecognized Mnemonic") +
                       error("p.asm", 4, "Unrecognized Mnemonic") + counts(4, 0),
                .status = 4});
    e2e::check({.name = "gnu form",
                .run = {.args = {"p.asm", "-", "nol", "gnu"}, .extra = erring_expansion},
                .out = counts(4, 0),
                .err = "p.asm:3: error: Unrecognized Mnemonic\n"
                       "defs.inc:2: note: in expansion of macro twice\n"
                       "p.asm:3: error: Unrecognized Mnemonic\n"
                       "defs.inc:3: note: in expansion of macro twice\n"
                       "p.asm:4: error: Unrecognized Mnemonic\n"
                       "defs.inc:7: note: in expansion of macro outer\n"
                       "defs.inc:2: note: in expansion of macro twice\n"
                       "p.asm:4: error: Unrecognized Mnemonic\n"
                       "defs.inc:7: note: in expansion of macro outer\n"
                       "defs.inc:3: note: in expansion of macro twice\n",
                .status = 4});
}

} // namespace
