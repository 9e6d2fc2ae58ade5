// Expressions seen through FDB: each value lands in the object file as two
// bytes, high byte first; each error in the diagnostics with its line. Each
// value read both ways where the ranks of the operators matter.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// One operand with the word that a single FDB of it must leave, read by default rules, strictly
// left to right: 2+3*4 is (2+3)*4, so 20 and not 14. Rows that depend on the location counter also
// fill the last two fields; the others leave them at their defaults and assemble at address 0.
struct value_case {
    std::string operand;
    // The result modulo 2^16, negative results in two's complement: -5 is written 0xFFFB.
    std::uint16_t value;
    // Joined straight onto the FDB line, so text here must end with its own newline.
    std::string before = {}; // lines ahead of the FDB line
    // Has to agree with any org in the lines before, because it becomes the address of the
    // expected S1 record.
    std::uint16_t at = 0;    // where the FDB line's bytes land
};

// Runs each operand as a complete one-statement program and compares the S-record as well as the
// printed output, so a right value that comes with an unexpected message still fails.
TEST(Expressions, Values) {
    // Arithmetic wraps at 16 bits: 70000 - 65536 = 4464, and 300*300 = 90000 leaves 24464, which
    // is 0x5F90. Division is signed and cuts toward zero, so -7/2 is -3 (0xFFFD), and a remainder
    // takes the sign of its left side: -7%2 is -1, 7%-2 is 1. A character above 127 is
    // sign-extended, hence 0xFFE9 for byte 0xE9. A radix sign with no digits counts as 0, and a
    // blank, tab or semicolon after a complete term ends the operand, so "5 + 3" is 5.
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
        // The shift gives the high byte and the second cast drops it: 4464 is 0x1170, so the
        // record holds 0x11 and then 0x70.
        e2e::check({.name = c.operand.c_str(),
                    .run = {.sources = {{"p.asm", c.before + " fdb " + c.operand + "\n"}},
                            .options = {"nol", "nocre"}},
                    .out = assembling("p.asm") + counts(0, 0),
                    .files = {{"p.s19", s1(c.at, {static_cast<std::uint8_t>(c.value >> 8),
                                                  static_cast<std::uint8_t>(c.value)}) +
                                            s9()}}});
    }
}

// The blank after the 2 closes the operand field, so ",3" is comment text: two words come out, not
// three, and no error is reported.
TEST(Expressions, ListsEndAtABlank) {
    e2e::check({.name = "1,2 then a comment after a blank",
                .run = {.sources = {{"p.asm", " fdb 1,2 ,3\n"}}, .options = {"nol", "nocre"}},
                .out = assembling("p.asm") + counts(0, 0),
                .files = {{"p.s19", s1(0, {0x00, 0x01, 0x00, 0x02}) + s9()}}});
}

// Each operand read left to right (the default) and with C's ranks
// ("prec"), worked out by hand.
struct reading_case {
    std::string operand;
    // Each operator is applied as soon as its right term is read: 2*3+4*5 is ((2*3)+4)*5 = 50.
    std::uint16_t in_order;
    // The same operand with products before sums: 6 + 20 = 26. Where both columns agree, the row
    // shows that the option leaves that form alone.
    std::uint16_t ranked;
    std::string before = {}; // lines ahead of the FDB line
    // Used to define a symbol only after the FDB line has used it, which makes the operand a
    // forward reference. It follows that line's newline, so it begins in the first column and
    // needs a newline of its own.
    std::string after = {};  // lines behind it
    std::uint16_t at = 0;    // where the FDB line's bytes land
};

// The depth must not be negative, since the cast to an unsigned size would turn it into a huge
// count.
std::string parenthesised(int depth, const std::string &inside) {
    // Round brackets matter here: they select the string constructor taking a count and a
    // character, where braces would prefer the one taking a list of characters.
    return std::string(static_cast<std::size_t>(depth), '(') + inside +
           std::string(static_cast<std::size_t>(depth), ')');
}

// Assembles every row twice, once per reading, against the column for that reading. The two can
// differ widely: 2+3*4-5*6 runs 5, 20, 15, 90 in order, but with ranks it is 2+12-30 = -16, or
// 0xFFF0.
TEST(Expressions, ParenthesesShiftsAndRanks) {
    const std::string org = " org $1000\n";
    // Shifting and dividing part ways on negative words: $E0FF>>8 fills with zeros and gives 0xE0,
    // while $E0FF/256 is -7937/256, cut to -31, or 0xFFE1. Shift counts of 16 or more, and
    // negative ones, give 0. Shifts rank below sums, so 3<<2+1 is 12+1 = 13 in order and 3<<3 = 24
    // with ranks. In $F0|$0F&$3C^$FF the ranked steps are $0C, $F3, $F3; in order they are $FF,
    // $3C, $C3.
    const std::vector<reading_case> cases = {
        {.operand = "2+3*4", .in_order = 20, .ranked = 14},
        {.operand = "(2+3)*4", .in_order = 20, .ranked = 20},
        {.operand = "2+(3*4)", .in_order = 14, .ranked = 14},
        {.operand = "2*3+4*5", .in_order = 50, .ranked = 26},
        {.operand = "2+3*4-5*6", .in_order = 90, .ranked = 0xFFF0},
        {.operand = "(2+3*4)*2", .in_order = 40, .ranked = 28},
        {.operand = "10-4-3", .in_order = 3, .ranked = 3},
        {.operand = "100/10/2", .in_order = 5, .ranked = 5},
        {.operand = "7%4*2", .in_order = 6, .ranked = 6},
        {.operand = "1+7%4", .in_order = 0, .ranked = 4},
        {.operand = "-(1+2)", .in_order = 0xFFFD, .ranked = 0xFFFD},
        {.operand = "2*-(1+2)", .in_order = 0xFFFA, .ranked = 0xFFFA},
        {.operand = "-(-(5))", .in_order = 5, .ranked = 5},
        {.operand = "#(4)", .in_order = 4, .ranked = 4},
        {.operand = "(1+(2*(3+(4*5))))", .in_order = 47, .ranked = 47},
        {.operand = parenthesised(8, "1+1") + "*2", .in_order = 4, .ranked = 4},
        {.operand = parenthesised(250, "7"), .in_order = 7, .ranked = 7},
        // Shifts are logical, on 16 bits.
        {.operand = "$E0FF>>8", .in_order = 0xE0, .ranked = 0xE0},
        {.operand = "$E0FF/256", .in_order = 0xFFE1, .ranked = 0xFFE1},
        {.operand = "1<<15", .in_order = 0x8000, .ranked = 0x8000},
        {.operand = "1<<16", .in_order = 0, .ranked = 0},
        {.operand = "$FFFF>>16", .in_order = 0, .ranked = 0},
        {.operand = "1<<-1", .in_order = 0, .ranked = 0},
        {.operand = "$8000>>15", .in_order = 1, .ranked = 1},
        {.operand = "-1>>15", .in_order = 1, .ranked = 1},
        {.operand = "$1234<<4", .in_order = 0x2340, .ranked = 0x2340},
        {.operand = "8>>1>>1", .in_order = 2, .ranked = 2},
        {.operand = "3<<2+1", .in_order = 13, .ranked = 24},
        {.operand = "1+2<<3", .in_order = 24, .ranked = 24},
        {.operand = "1&3<<1", .in_order = 2, .ranked = 0},
        // &, then ^, then |.
        {.operand = "4|1&2", .in_order = 0, .ranked = 4},
        {.operand = "1|1^1", .in_order = 0, .ranked = 1},
        {.operand = "6^3&5", .in_order = 5, .ranked = 7},
        {.operand = "$F0|$0F&$3C^$FF", .in_order = 0xC3, .ranked = 0xF3},
        // '*' is the location where a term stands, the product between two.
        {.operand = "*+2*2", .in_order = 0x2004, .ranked = 0x1004, .before = org, .at = 0x1000},
        {.operand = "(*+2)*2", .in_order = 0x2004, .ranked = 0x2004, .before = org, .at = 0x1000},
        {.operand = "(*)", .in_order = 0x1000, .ranked = 0x1000, .before = org, .at = 0x1000},
        {.operand = "*-(*)", .in_order = 0, .ranked = 0, .before = org, .at = 0x1000},
        {.operand = "(**2)", .in_order = 0x2000, .ranked = 0x2000, .before = org, .at = 0x1000},
        // Character constants of the parentheses stay characters.
        {.operand = "'(+1", .in_order = 41, .ranked = 41},
        {.operand = "')", .in_order = 41, .ranked = 41},
        {.operand = "(')')", .in_order = 41, .ranked = 41},
        {.operand = "(('())", .in_order = 40, .ranked = 40},
        {.operand = "(later+1)*2", .in_order = 8, .ranked = 8, .after = "later equ 3\n"},
        {.operand = "later+1*2", .in_order = 8, .ranked = 5, .after = "later equ 3\n"},
    };
    for (const reading_case &c : cases) {
        for (bool ranked : {false, true}) {
            const std::uint16_t value = ranked ? c.ranked : c.in_order;
            std::vector<std::string> options = {"nol", "nocre"};
            // The left-to-right run passes no option for it, so it also pins down that this
            // reading is the default.
            if (ranked) options.push_back("prec");
            // The name points into a temporary string that lives until the end of this full
            // expression. Building the case in a variable first would leave the pointer dangling
            // by the time of the check.
            e2e::check(
                {.name = (c.operand + (ranked ? " with prec" : "")).c_str(),
                 .run = {.sources = {{"p.asm", c.before + " fdb " + c.operand + "\n" + c.after}},
                         .options = options},
                 .out = assembling("p.asm") + counts(0, 0),
                 .files = {{"p.s19", s1(c.at, {static_cast<std::uint8_t>(value >> 8),
                                               static_cast<std::uint8_t>(value)}) +
                                         s9()}}});
        }
    }
}

// The forms that parentheses, shifts and strings brought were errors before
// them, with these messages (checked once against an assembler built from
// the revision before), so no source that assembled then reads otherwise
// now. Each now gives its bytes.
TEST(Expressions, NewFormsWereErrorsBefore) {
    struct new_form {
        // The whole statement with its leading blank but without a newline, which the loop adds.
        std::string line;
        std::string message_before;
        // All bytes of the statement, from address 0, opcode included where there is one: ldaa
        // #(1+2) gives 0x86 and 3.
        bytes now;
    };
    // An empty string adds no bytes, so 1,"" yields the single byte 1. In fill (1),(2) the first
    // operand is the value and the second the count, giving two bytes of 1.
    const std::vector<new_form> forms = {
        {.line = " fcb 1<<2", .message_before = "Improper character in expression", .now = {4}},
        {.line = " fcb 8>>1", .message_before = "Improper character in expression", .now = {4}},
        {.line = " fdb $E0FF>>8",
         .message_before = "Improper character in expression",
         .now = {0x00, 0xE0}},
        {.line = " fcb \"ab\"",
         .message_before = "Missing or unidentifiable operand ",
         .now = {'a', 'b'}},
        {.line = " fcb 1,\"\"", .message_before = "Missing or unidentifiable operand ", .now = {1}},
        {.line = " ldaa #(1+2)",
         .message_before = "Missing or unidentifiable operand ",
         .now = {0x86, 3}},
        {.line = " ldaa (2),x",
         .message_before = "Missing or unidentifiable operand ",
         .now = {0xA6, 2}},
        {.line = " fdb -(1)",
         .message_before = "Missing or unidentifiable operand ",
         .now = {0xFF, 0xFF}},
        {.line = " fdb 2*(3)",
         .message_before = "Missing or unidentifiable operand ",
         .now = {0, 6}},
        {.line = " fill (1),(2)",
         .message_before = "Missing or unidentifiable operand ",
         .now = {1, 1}},
    };
    for (const new_form &f : forms)
        e2e::check({.name = f.line.c_str(),
                    .run = {.sources = {{"p.asm", f.line + "\n"}}, .options = {"nol", "nocre"}},
                    .out = assembling("p.asm") + counts(0, 0),
                    .files = {{"p.s19", s1(0, f.now) + s9()}}});
}

// The rows are filled by position and both fields are strings, so a swapped pair would still
// compile.
struct error_case {
    std::string operand;
    std::string message;
};

// The same messages whichever way the operators rank.
TEST(Expressions, Errors) {
    // What is reported depends on whether a term or an operator is due. A blank after a complete
    // term ends the operand, so "(1 )" leaves a parenthesis open, but in "( 1)" a term is due and
    // the blank itself is the error. Likewise "1<2" fails at a character that is no operator,
    // while "1<<<2" has its shift and then lacks a term. One minus after an operator is fine (5--3
    // is 8); "5---3" has one too many.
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
        {"(1+2", "Unbalanced parentheses"},
        {"1+2)", "Unbalanced parentheses"},
        {"((1)", "Unbalanced parentheses"},
        {"(1))", "Unbalanced parentheses"},
        {"(5]", "Unbalanced parentheses"},
        {"(1;)", "Unbalanced parentheses"},
        // A blank ends the operand inside parentheses too.
        {"(1 )", "Unbalanced parentheses"},
        {"(1+ 2)", "Whitespace not allowed in expression"},
        {"( 1)", "Whitespace not allowed in expression"},
        {"()", "Missing or unidentifiable operand "},
        {"-(", "Missing or unidentifiable operand "},
        {"(1)(2)", "Improper character in expression"},
        {"(1x)", "Improper character in expression"},
        {"1<2", "Improper character in expression"},
        {"1><2", "Improper character in expression"},
        {"1<<", "Missing or unidentifiable operand "},
        {"1<<<2", "Missing or unidentifiable operand "},
        {"1>>>2", "Missing or unidentifiable operand "},
        {"1+<2", "Missing or unidentifiable operand "},
        {"\"ab\"", "Missing or unidentifiable operand "},
    };
    for (const error_case &c : cases)
        for (const char *reading : {"noc", "prec"})
            e2e::check({.name = c.operand.c_str(),
                        .run = {.sources = {{"p.asm", " nop\n fdb " + c.operand + "\n"}},
                                .options = {"nol", "nocre", reading}},
                        .out = error("p.asm", 2, c.message) + counts(1, 0),
                        .status = 1});
}

} // namespace
