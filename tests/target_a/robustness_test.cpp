// Operands of every shape after every mnemonic, random operand text, and
// several runs at once in one folder.
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <thread>

#include "e2e.h"
#include "harness.h"
#include "opcode_rows.h"
#include "srecord.h"

namespace {

using asm_a::expected_rows;

const char *const missing = "Error -> Missing or unidentifiable operand ";
const char *const assumed = "Warning --- Indexed Addressing Assumed";
const char *const illegal = "Error -> Immediate Addressing Illegal";
const char *const null_char = "Error -> NULL character constant not allowed";
const char *const minus = "Error -> Minus signs on both sides of #";
const char *const blank = "Error -> Whitespace not allowed in expression";
const char *const improper = "Error -> Improper character in expression";
const char *const unbalanced = "Error -> Unbalanced parentheses";

// An empty message means that the class reads the operand and accepts it without a word.
struct shape_case {
    const char *name;
    std::string operand;
    // Message for each class: general, relative, no immediate, indexed or
    // extended, word immediate. Inherent instructions never read the operand.
    const char *general, *relative, *no_immediate, *indexed_or_extended, *word_immediate;
};

// Returns null for a class not listed here, which the caller treats as an instruction that gives
// no message whatever its operand is.
const char *message_for(const shape_case &c, int op_class) {
    switch (op_class) {
    case 1: return c.general;
    case 3: return c.relative;
    case 6: return c.no_immediate;
    case 15: return c.indexed_or_extended;
    case 16: return c.word_immediate;
    }
    return nullptr;
}

// Gives a text of exactly the asked length that ends in the tail. For 500 and "1!" the loop stops
// at 498 characters and nothing is cut. For 499 it also stops at 498, the cut to 497 drops the
// last '+', and the text ends in "11!".
std::string long_sum(std::size_t length, const std::string &tail) {
    std::string s;
    while (s.size() + tail.size() < length)
        s += "1+";
    return s.substr(0, length - tail.size()) + tail;
}

// GoogleTest finds this by the argument's type and prints the case's name when a test fails;
// without it the struct would be shown as raw bytes.
void PrintTo(const shape_case &c, std::ostream *os) {
    *os << c.name;
}

class OperandShape : public ::testing::TestWithParam<shape_case> {};

// Every mnemonic with the same operand, one per line: the messages of pass 1
// are exactly those the class rules give, line by line.
TEST_P(OperandShape, GivesTheClassMessages) {
    const shape_case &c = GetParam();
    std::string source;
    std::vector<std::string> want;
    int line = 0;
    bool only_warnings = true;
    for (const asm_a::opcode_row &row : expected_rows) {
        source += " " + std::string(row.mnemonic) + " " + c.operand + "\n";
        // Counted before the message is looked up, so rows that give no message still use up a
        // line number and the later ones stay in step with the source.
        ++line;
        // Null and the empty string both add nothing to the expected list, so the row must stay
        // silent.
        if (const char *m = message_for(c, row.op_class)) {
            if (*m == '\0') continue;
            want.push_back("  p.asm," + std::to_string(line) + ":  " + m);
            if (m[0] == 'E') only_warnings = false;
        }
    }
    e2e::outcome r = e2e::run("asm-a", source, {"nocre"});
    // A normal exit gives a status below 256; a run ended by a signal is reported as 256 plus the
    // signal's number.
    ASSERT_LT(r.status, 256) << "killed by signal " << r.status - 256;
    EXPECT_EQ(r.err, "");
    // Pass 2 starts with this heading. If errors stopped the run before it, find gives npos and
    // substr keeps the whole output.
    std::string pass1 = r.out.substr(0, r.out.find("\n  Assembling"));
    std::vector<std::string> got = e2e::diagnostics(pass1);
    EXPECT_EQ(got, want);
    if (only_warnings) {
        // Pass 2 runs and repeats the warnings with the listing on.
        EXPECT_EQ(r.status, 0);
        // For LongValid the expected list is empty, so this asks for no message in either pass.
        EXPECT_EQ(r.diagnostics.size(), 2 * want.size());
        EXPECT_EQ(srecord::read(r.file("p.s19")).problems, std::vector<std::string>{});
    } else {
        // The exit status is the number of errors, so the warnings that OnlyComma brings for most
        // classes are left out of the count.
        EXPECT_EQ(r.status, static_cast<int>(
                                std::count_if(want.begin(), want.end(), [](const std::string &l) {
                                    return l.find("Error ->") != std::string::npos;
                                })));
        EXPECT_EQ(r.entries(), std::vector<std::string>{"p.asm"})
            << "a run with errors left a file";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryMnemonic, OperandShape,
    ::testing::Values(shape_case{.name = "Empty",
                                 .operand = "",
                                 .general = missing,
                                 .relative = missing,
                                 .no_immediate = missing,
                                 .indexed_or_extended = missing,
                                 .word_immediate = missing},
                      shape_case{.name = "OnlyComma",
                                 .operand = ",",
                                 .general = assumed,
                                 .relative = missing,
                                 .no_immediate = assumed,
                                 .indexed_or_extended = assumed,
                                 .word_immediate = assumed},
                      shape_case{.name = "OnlyHash",
                                 .operand = "#",
                                 .general = missing,
                                 .relative = missing,
                                 .no_immediate = illegal,
                                 .indexed_or_extended = missing,
                                 .word_immediate = missing},
                      shape_case{.name = "HashComma",
                                 .operand = "#,",
                                 .general = missing,
                                 .relative = missing,
                                 .no_immediate = illegal,
                                 .indexed_or_extended = missing,
                                 .word_immediate = missing},
                      shape_case{.name = "StrayCharacters",
                                 .operand = "!?",
                                 .general = missing,
                                 .relative = missing,
                                 .no_immediate = missing,
                                 .indexed_or_extended = missing,
                                 .word_immediate = missing},
                      shape_case{.name = "EightBitBytes",
                                 .operand = "\x80\xff\xa0",
                                 .general = missing,
                                 .relative = missing,
                                 .no_immediate = missing,
                                 .indexed_or_extended = missing,
                                 .word_immediate = missing},
                      shape_case{.name = "LoneQuote",
                                 .operand = "'",
                                 .general = null_char,
                                 .relative = null_char,
                                 .no_immediate = null_char,
                                 .indexed_or_extended = null_char,
                                 .word_immediate = null_char},
                      shape_case{.name = "LoneMinus",
                                 .operand = "-",
                                 .general = missing,
                                 .relative = missing,
                                 .no_immediate = missing,
                                 .indexed_or_extended = missing,
                                 .word_immediate = missing},
                      shape_case{.name = "TwoMinus",
                                 .operand = "--1",
                                 .general = minus,
                                 .relative = minus,
                                 .no_immediate = minus,
                                 .indexed_or_extended = minus,
                                 .word_immediate = minus},
                      shape_case{.name = "BlankAfterOperator",
                                 .operand = "1+ 2",
                                 .general = blank,
                                 .relative = blank,
                                 .no_immediate = blank,
                                 .indexed_or_extended = blank,
                                 .word_immediate = blank},
                      shape_case{.name = "UnclosedParenthesis",
                                 .operand = "(1",
                                 .general = unbalanced,
                                 .relative = unbalanced,
                                 .no_immediate = unbalanced,
                                 .indexed_or_extended = unbalanced,
                                 .word_immediate = unbalanced},
                      shape_case{.name = "LongImproper",
                                 .operand = long_sum(500, "1!"),
                                 .general = improper,
                                 .relative = improper,
                                 .no_immediate = improper,
                                 .indexed_or_extended = improper,
                                 .word_immediate = improper},
                      // Masked to a byte, so that only the improper character is reported.
                      shape_case{.name = "LongImproperImmediate",
                                 .operand = "#" + long_sum(499, "1&255!"),
                                 .general = improper,
                                 .relative = improper,
                                 .no_immediate = illegal,
                                 .indexed_or_extended = improper,
                                 .word_immediate = improper},
                      // A 500-character expression that is valid: the location itself.
                      shape_case{.name = "LongValid",
                                 .operand =
                                     [] {
                                         std::string s = "*";
                                         while (s.size() < 499)
                                             s += "+0";
                                         return s + "0";
                                     }(),
                                 .general = "",
                                 .relative = "",
                                 .no_immediate = "",
                                 .indexed_or_extended = "",
                                 .word_immediate = ""}),
    [](const ::testing::TestParamInfo<shape_case> &info) { return std::string(info.param.name); });

// The long valid expression assembles to the location itself: for a branch
// that is the branch to itself.
TEST(BadInput, LongExpressionEvaluatesFully) {
    // The star stands for the address of its own instruction. The branch at $1234 takes two bytes
    // and jumps back by 2, giving 20 FE; ldx is then at $1236, so its operand is $1236 + 1 =
    // $1237.
    std::string operand = "*";
    while (operand.size() < 498)
        operand += "+0";
    e2e::outcome r =
        e2e::run("asm-a", " org $1234\n bra " + operand + "\n ldx #" + operand + "+1\n", {"nol"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(srecord::object_bytes(r.file("p.s19")),
              (std::vector<std::uint8_t>{0x20, 0xFE, 0xCE, 0x12, 0x37}));
}

// Pseudo-random operand text after every mnemonic and directive: the run
// ends normally and says nothing but the messages the assembler defines.
TEST(BadInput, RandomOperandsGiveOnlyKnownMessages) {
    const std::set<std::string> known{
        "Error -> Missing or unidentifiable operand ",
        "Error -> Improper character in expression",
        "Error -> Minus signs on both sides of #",
        "Error -> NULL character constant not allowed",
        "Error -> Whitespace not allowed in expression",
        "Error -> symbol Undefined on pass 2",
        "Error -> Immediate Addressing Illegal",
        "Error -> Branch out of Range",
        "Error -> Unrecognized Mnemonic",
        "Error -> Mnemonic/Directive too long",
        "Error -> Illegal Symbol Name",
        "Error -> Symbol Redefined",
        "Error -> Phasing Error",
        "Error -> Division by zero",
        "Error -> No characters specified",
        "Error -> Missing Delimiter",
        "Error -> EQU requires label",
        "Error -> Missing comma in fill statement",
        "Error -> Unrecognized or missing OPT",
        "Error -> Entry point redefined",
        "Error -> Unbalanced parentheses",
        "Error -> Missing closing quote",
        "Error -> Unknown escape",
        "Warning --- Indexed Addressing Assumed",
        "Warning --- Value Truncated",
        "Warning --- Value truncated",
        "Warning --- Label too long",
        "Warning --- Comments following END should start with semicolon",
        "Warning --- Entry point already specified",
    };
    std::vector<std::string> names;
    for (const asm_a::opcode_row &row : expected_rows)
        names.push_back(row.mnemonic);
    for (const char *d : {"bsz", "equ", "fcb", "fcc", "fdb", "fill", "nam", "name", "opt", "org",
                          "pag", "page", "rmb", "spc", "ttl", "zmb"})
        names.push_back(d);
    const std::string alphabet = "0123456789abxX,,,###<>'-+*/%&|^$@ ;\t.:_!\x80\xff\"()\\";
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 3; ++round) {
        std::string source;
        for (int i = 0; i < 1500; ++i) {
            std::string operand;
            for (std::uint32_t n = next(12); n > 0; --n)
                operand += alphabet[next(static_cast<std::uint32_t>(alphabet.size()))];
            if (next(4) == 0) source += "l" + std::to_string(i);
            source +=
                " " + names[next(static_cast<std::uint32_t>(names.size()))] + " " + operand + "\n";
        }
        e2e::outcome r = e2e::run("asm-a", source, {"nocre"});
        ASSERT_LT(r.status, 256) << "killed by signal " << r.status - 256;
        EXPECT_EQ(r.err, "");
        for (const std::string &d : r.diagnostics) {
            if (d.rfind("  NOTE (line ", 0) == 0) continue;
            std::string message = d.substr(d.find(":  ") + 3);
            EXPECT_TRUE(known.count(message)) << d;
        }
        EXPECT_NE(r.out.find("Number of errors "), std::string::npos);
    }
}

// Eight programs of different shapes, all with forward references.
std::string parallel_program(int k) {
    // The decimal digits are read as hexadecimal, so the programs start at $1000, $2000 and so on
    // up to $8000.
    std::string s = " org $" + std::to_string(1000 * (k + 1)) + "\n";
    int blocks = 300 + 50 * k;
    for (int i = 0; i < blocks; ++i) {
        std::string n = std::to_string(i), next = std::to_string(i + 1);
        s += "a" + n + " ldaa d" + next + "\n";
        s += " beq a" + next + "\n";
        // The remainders of k vary the mix: program 0 has both ldx and jsr, program 1 only staa,
        // and program 7 none of the three.
        if (k % 2 == 0) s += " ldx #a" + next + "\n";
        if (k % 3 == 0) s += " jsr d" + n + "\n";
        if (k % 4 == 1) s += " staa <d" + next + "\n";
        // The mask keeps the value in one byte: for k = 2 and i = 60, 300 & 0xFF is 44.
        s += " fcb " + std::to_string((i * (k + 3)) & 0xFF) + "\n";
        s += "d" + n + " rmb " + std::to_string(k + 1) + "\n";
    }
    // The last block refers to labels one past its own number, such as a300 and d300 in program 0;
    // they are defined here, or the program would end with undefined symbols.
    s += "a" + std::to_string(blocks) + " nop\nd" + std::to_string(blocks) + " rts\n end a0\n";
    return s;
}

TEST(ParallelRuns, EachRunMatchesItsRunAlone) {
    harness::scratch_dir dir;
    const std::string exe = harness::program("asm-a");
    std::vector<std::string> alone_out(8), alone_obj(8);
    for (int k = 0; k < 8; ++k)
        dir.write("p" + std::to_string(k) + ".asm", parallel_program(k));
    // Each program first runs with nothing beside it; its output and object are the reference for
    // the parallel rounds.
    for (int k = 0; k < 8; ++k) {
        std::string name = "p" + std::to_string(k);
        harness::run_result r = harness::run(exe, {name + ".asm", "-", "s"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        alone_out[k] = r.out;
        alone_obj[k] = dir.read(name + ".s19");
        ASSERT_TRUE(srecord::read(alone_obj[k]).problems.empty());
        // Takes the reference object away, so that in the first round a match can only come from a
        // file written by the parallel run.
        std::remove(dir.file(name + ".s19").c_str());
    }
    for (int round = 0; round < 3; ++round) {
        // All eight elements exist before the threads start and each thread writes only its own,
        // so no lock is needed. Growing the vector meanwhile would move the elements under them.
        std::vector<harness::run_result> results(8);
        std::vector<std::thread> threads;
        for (int k = 0; k < 8; ++k)
            threads.emplace_back([&, k] {
                results[k] =
                    harness::run(exe, {"p" + std::to_string(k) + ".asm", "-", "s"}, dir.path());
            });
        // The results may be read only after every thread has been joined.
        for (std::thread &t : threads)
            t.join();
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE("program " + std::to_string(k) + ", round " + std::to_string(round));
            EXPECT_EQ(results[k].status, 0);
            EXPECT_TRUE(results[k].out == alone_out[k]);
            EXPECT_TRUE(dir.read("p" + std::to_string(k) + ".s19") == alone_obj[k]);
        }
    }
    std::vector<std::string> want;
    for (int k = 0; k < 8; ++k) {
        want.push_back("p" + std::to_string(k) + ".asm");
        want.push_back("p" + std::to_string(k) + ".s19");
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dir.entries(), want); // no forward-reference file is left
}

} // namespace
