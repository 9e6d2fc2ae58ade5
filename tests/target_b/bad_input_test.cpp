// Malformed operands: each shape the encoder reports, then a sweep of
// hostile operands after every mnemonic that must end in the program's own
// messages, never in a crash.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "asm_b.h"
#include "e2e.h"
#include "harness.h"
#include "opcode_rows.h"
#include "srecord.h"

namespace {

using asm_b::source_case;

// Drives malformed source through the assembler in two ways. The table pairs each statement with
// its exact diagnostics and goes through asm_b::check_case. The sweep builds a source per
// mnemonic, one hostile operand to a line, and turns the printed output into an outcome. The error
// lines in that outcome decide which lines go into a second source. The sweep does not predict
// which message a line gets: it holds messages to fixed sets and checks that totals, exit status
// and files left agree.
class Malformed : public ::testing::TestWithParam<source_case> {};

TEST_P(Malformed, IsReported) {
    asm_b::check_case(GetParam());
}

// The blank at the end belongs to the message. known_errors holds the same text and is searched by
// exact match, so trimming one of them breaks the sweep.
const char *const missing_operand = "Error -> Missing or unidentifiable operand ";

const source_case malformed[] = {
    {.source = " inc #x\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Immediate Addressing Illegal"}},
    {.source = " sta [x ; note\n", .bytes = "E1", .diags = {"1:  Warning --- Missing ']'"}},
    {.source = " lda [x]]\n", .bytes = "E0"},
    {.source = " lda [ x]\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Whitespace not allowed in expression", "1:  Warning --- Missing ']'",
               "1:  Error -> Operand must be X or Y register"}},
    {.source = " lda []\n",
     .bytes = nullptr,
     .diags = {std::string("1:  ") + missing_operand,
               "1:  Error -> Operand must be X or Y register"}},
    {.source = " lda [\n",
     .bytes = nullptr,
     .diags = {std::string("1:  ") + missing_operand, "1:  Warning --- Missing ']'",
               "1:  Error -> Operand must be X or Y register"}},
    {.source = " lda ,\n",
     .bytes = nullptr,
     .diags = {std::string("1:  ") + missing_operand,
               "1:  Error -> Operand must be X or Y register"}},
    {.source = " lda ,a\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Operand must be X or Y register"}},
    {.source = " lda [$180]\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Operand must be X or Y register"}},
    // Only the bracketed form ends its expression at ']'.
    {.source = " lda ,y]\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Improper character in expression"}},
    {.source = " bset -1,$10\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Bit Number must be 0-7"}},
    {.source = " brset $FF,$10,*\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Bit Number must be 0-7"}},
    {.source = " brclr 65535,x,*\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Bit Number must be 0-7"}},
    {.source = " bset 8\n", .bytes = nullptr, .diags = {"1:  Error -> Bit Number must be 0-7"}},
    {.source = " bset 3;$10\n", .bytes = nullptr, .diags = {"1:  Error -> Missing comma"}},
    {.source = " bset 3 $10\n", .bytes = nullptr, .diags = {"1:  Error -> Missing comma"}},
    {.source = " bset 3\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Missing comma", std::string("1:  ") + missing_operand}},
    {.source = " bset\n",
     .bytes = nullptr,
     .diags = {std::string("1:  ") + missing_operand, "1:  Error -> Missing comma",
               std::string("1:  ") + missing_operand}},
    {.source = " bclr 3,,$10\n",
     .bytes = nullptr,
     .diags = {std::string("1:  ") + missing_operand}},
    {.source = " brset 0,$10 *\n", .bytes = nullptr, .diags = {"1:  Error -> Missing comma"}},
    {.source = " brset 0 $10,*\n", .bytes = nullptr, .diags = {"1:  Error -> Missing comma"}},
    {.source = " brset 0,$10\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Missing comma", std::string("1:  ") + missing_operand}},
    {.source = " brset 1,x,\n", .bytes = nullptr, .diags = {std::string("1:  ") + missing_operand}},
    {.source = " mvi $20\n",
     .bytes = nullptr,
     .diags = {"1:  Warning --- Missing comma", std::string("1:  ") + missing_operand}},
    {.source = " mvi $20 , 5\n",
     .bytes = nullptr,
     .diags = {"1:  Warning --- Missing comma", std::string("1:  ") + missing_operand}},
    // A missing separator at the end of the text is not stepped over, so
    // what an earlier, longer line left behind it is never read.
    {.source = " bset 3,$10\n bset 3\n",
     .bytes = nullptr,
     .diags = {"2:  Error -> Missing comma", std::string("2:  ") + missing_operand}},
    {.source = " brset 0,$10,*\n brset 0,$10\n",
     .bytes = nullptr,
     .diags = {"2:  Error -> Missing comma", std::string("2:  ") + missing_operand}},
    {.source = " mvi $20,5\n mvi $20\n",
     .bytes = nullptr,
     .diags = {"2:  Warning --- Missing comma", std::string("2:  ") + missing_operand}},
    {.source = " mvi\n",
     .bytes = nullptr,
     .diags = {std::string("1:  ") + missing_operand, "1:  Warning --- Missing comma",
               std::string("1:  ") + missing_operand}},
};
INSTANTIATE_TEST_SUITE_P(Shapes, Malformed, ::testing::ValuesIn(malformed));

// No entry may contain a newline: the sweep takes entry i to be source line i + 1 when it matches
// errors to operands.
std::vector<std::string> hostile_operands() {
    std::vector<std::string> ops = {
        "",
        ";",
        "#",
        "[",
        "]",
        ",",
        ",,",
        "[]",
        "[x",
        "[,x]",
        "[[x]]",
        "x,",
        ",x,",
        "x,y,z",
        "1,2,3,4,5",
        "-",
        "--5",
        "-#-5",
        "'",
        "''",
        "*",
        "**",
        "<",
        ">",
        "<>x",
        "$",
        "%2",
        "@9",
        "1/0",
        "-32768/-1",
        "(1)",
        "x y",
        "8,x",
        "-1,x,*",
        "0,x,*+200",
        "0,x,*-200",
        "7,",
        "7,x,",
        "#5,",
        "#[x]",
        "[#x]",
        ",#5",
        "x;,",
        "x\t,y",
        "undefined",
        "[undefined]",
        "3,undefined,undefined",
        "\x80",
        "\xff\xfe",
        "#\xe9",
        "[\xff]",
        "5,\xff",
        "'\xff",
        "3,\xa0,*",
        "x \xff\xfe\xfd",
    };
    // These operands are 480 characters long, counting the leading $ or bracket.
    ops.push_back(std::string(480, '$'));
    ops.push_back("$" + std::string(479, 'F'));
    ops.push_back(std::string(480, 'q'));
    ops.push_back("[" + std::string(479, 'x'));
    ops.push_back(std::string(480, ','));
    ops.push_back(std::string(480, '\xff'));
    // The sum grows two characters at a time from one, so its length stays odd and the loop ends
    // at 479, not 478: 240 ones joined by 239 plus signs.
    std::string sum = "1";
    while (sum.size() < 478)
        sum += "+1";
    ops.push_back(sum);
    // The same sum as a second operand, after a valid bit number or address; at 481 characters
    // this is the longest entry.
    ops.push_back("1," + sum);
    return ops;
}

const std::set<std::string> known_errors = {
    "Immediate Addressing Illegal",
    "Operand must be X or Y register",
    "Branch out of Range",
    "Branch out of range",
    "Bit Number must be 0-7",
    "Missing comma",
    "Improper character in expression",
    "Minus signs on both sides of #",
    "NULL character constant not allowed",
    "Whitespace not allowed in expression",
    "Missing or unidentifiable operand ",
    "symbol Undefined on pass 2",
    "Division by zero",
};
const std::set<std::string> known_warnings = {"Missing ']'", "Missing comma", "Value truncated"};

// errors counts messages while error_lines holds each line once, so a bare bset adds three to the
// first and one to the second.
struct outcome {
    std::set<int> error_lines;
    int errors = 0;
    bool pass2 = false;
};

// Every diagnostic names the file and a line of it and says one of the
// known messages; the closing count and the exit status agree with them.
outcome check_run(const e2e::outcome &a, std::size_t line_count) {
    // The groups are line number, severity with its trailing blank, and text: "  p.asm,3:  Error
    // -> Missing comma" gives "3", "Error -> " and "Missing comma".
    static const std::regex diag_line("  p\\.asm,([0-9]+):  (Error -> |Warning --- )(.*)");
    outcome o;
    int warnings = 0;
    for (const std::string &line : harness::lines(a.out)) {
        if (line.find("Error") == std::string::npos && line.find("Warning") == std::string::npos)
            continue;
        if (line.rfind("Number of ", 0) == 0) continue;
        std::smatch m;
        if (!std::regex_match(line, m, diag_line)) {
            ADD_FAILURE() << "unexpected line: " << line;
            // Without a match the groups are empty and std::stoi would throw, so the line is
            // recorded as a failure and passed over.
            continue;
        }
        int number = std::stoi(m[1]);
        EXPECT_GE(number, 1);
        EXPECT_LE(number, static_cast<int>(line_count));
        if (m[2] == "Error -> ") {
            EXPECT_EQ(known_errors.count(m[3]), 1u) << line;
            o.error_lines.insert(number);
            ++o.errors;
        } else {
            EXPECT_EQ(known_warnings.count(m[3]), 1u) << line;
            ++warnings;
        }
    }
    // With the listing off, pass 2 neither prints nor counts warnings.
    o.pass2 = a.out.find("\n  Assembling p.asm\n") != std::string::npos;
    // Stopping before pass 2 needs a cause, so at least one error must have been printed.
    if (!o.pass2) {
        EXPECT_GT(o.errors, 0);
    }
    // The status stops at 254: 300 errors also give 254.
    EXPECT_EQ(a.status, std::min(o.errors, 254));
    // A run that reached pass 2 must close with 0 warnings, even if pass 1 printed some.
    std::string counts = "\n\nNumber of errors " + std::to_string(o.errors) +
                         "\nNumber of warnings " + std::to_string(o.pass2 ? 0 : warnings) + "\n";
    // The size test comes first because the subtraction is unsigned: on shorter output it would
    // wrap and compare would throw.
    EXPECT_TRUE(a.out.size() >= counts.size() &&
                a.out.compare(a.out.size() - counts.size(), counts.size(), counts) == 0)
        << a.out.substr(a.out.size() > 200 ? a.out.size() - 200 : 0);
    return o;
}

// Only a run without errors leaves an object, and then a sound one.
void check_left(const e2e::outcome &a, const outcome &o) {
    if (o.errors == 0)
        srecord::checked(a.file("p.s19"));
    else
        EXPECT_EQ(a.entries(), std::vector<std::string>{"p.asm"});
}

// First every hostile operand after the mnemonic (pass 1 finds errors and
// stops); then the lines pass 1 accepted, alone, so that pass 2 reads them.
TEST(HostileOperands, AfterEveryMnemonic) {
    const std::vector<std::string> ops = hostile_operands();
    std::vector<std::string> mnemonics;
    for (const auto &row : asm_b::manual_rows)
        mnemonics.push_back(row.mnemonic);
    // Both are in the rows in lower case; these spellings take the sweep through capitals and
    // mixed case.
    mnemonics.push_back("LDA");
    mnemonics.push_back("BrSet");
    for (const std::string &mn : mnemonics) {
        SCOPED_TRACE(mn);
        std::vector<std::string> lines;
        for (const std::string &op : ops)
            lines.push_back("\t" + mn + "\t" + op);
        std::string text;
        for (const std::string &l : lines)
            text += l + "\n";
        e2e::outcome first = e2e::run("asm-b", text, {"nol"});
        outcome o = check_run(first, lines.size());
        check_left(first, o);
        // Pass 1 accepted every line, so pass 2 has already read them all.
        if (o.pass2) continue;
        std::string accepted;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (o.error_lines.count(static_cast<int>(i + 1))) continue;
            accepted += lines[i] + "\n";
            ++kept;
        }
        e2e::outcome second = e2e::run("asm-b", accepted, {"nol"});
        outcome again = check_run(second, kept);
        // Pass 1 must accept the kept lines again, but pass 2 may still report errors, such as an
        // undefined symbol.
        EXPECT_TRUE(again.pass2);
        check_left(second, again);
    }
}

} // namespace
