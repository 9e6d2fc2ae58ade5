// The diagnostics about a line and its fields, in both passes and both
// forms: pass 2 takes each line's fields from pass 1, and must give the
// same diagnostics as reading the line afresh would.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

std::string gnu_warning(const std::string &file, int line, const std::string &message) {
    return file + ":" + std::to_string(line) + ": warning: " + message + "\n";
}
std::string gnu_error(const std::string &file, int line, const std::string &message) {
    return file + ":" + std::to_string(line) + ": error: " + message + "\n";
}

// Too long labels before an instruction, alone and before a directive.
const std::string long_labels = "abcdefghijklmnop nop\n"
                                " nop\n"
                                "qrstuvwxyzabcdefg\n"
                                "longlabelnamehere fcb 7\n";
const std::string long_labels_listing =
    list(1, 0, {0x01}, "abcdefghijklmnop nop") + list(2, 1, {0x01}, " nop") +
    list(3, no_address, {}, "qrstuvwxyzabcdefg") + list(4, 2, {0x07}, "longlabelnamehere fcb 7");
// A label that is too long does not stop its line from being assembled: the two nops and the byte
// 7 still go out, whichever options are given.
const std::string long_labels_object = s1(0, {0x01, 0x01, 0x07}) + s9();
const std::string label_warnings = warning("p.asm", 1, "Label too long") +
                                   warning("p.asm", 3, "Label too long") +
                                   warning("p.asm", 4, "Label too long");
const std::string gnu_label_warnings = gnu_warning("p.asm", 1, "Label too long") +
                                       gnu_warning("p.asm", 3, "Label too long") +
                                       gnu_warning("p.asm", 4, "Label too long");

// A line of 600 characters, all of them a label.
const std::string long511 = std::string(511, 'a');
const std::string long_line = std::string(600, 'a') + "\n nop\n";
const std::string long_line_listing = list(1, no_address, {}, long511) + list(2, 0, {0x01}, " nop");
// The order matters, as the output is compared as text: the complaint about the whole line comes
// before the one about the label in it.
const std::string long_line_warnings =
    warning("p.asm", 1, "Line too long") + warning("p.asm", 1, "Label too long");

// Mnemonics too long: errors, so pass 2 never runs.
const std::string long_mnemonics = " abcdefghij\nabcdefghijklmnop abcdefghijk\n nop\n";

// Where a warning stands tells which pass gave it. In the fixed form pass 1's come before the
// "Assembling" heading and pass 2's just above the listed line. The three labels therefore give
// six messages but a count of 3, and with "nol" the count is 0 because pass 2 shows none.
TEST(LineDiagnostics, EachPassGivesItsOwnAsBefore) {
    const std::vector<e2e_case> cases = {
        {.name = "labels too long, listed: each warning in both passes, counted once",
         .run = {.sources = {{"p.asm", long_labels}}, .options = {"nocre"}},
         .out = label_warnings + assembling("p.asm") + warning("p.asm", 1, "Label too long") +
                list(1, 0, {0x01}, "abcdefghijklmnop nop") + list(2, 1, {0x01}, " nop") +
                warning("p.asm", 3, "Label too long") +
                list(3, no_address, {}, "qrstuvwxyzabcdefg") +
                warning("p.asm", 4, "Label too long") +
                list(4, 2, {0x07}, "longlabelnamehere fcb 7") + counts(0, 3),
         .files = {{"p.s19", long_labels_object}}},
        {.name = "labels too long, not listed: pass 1's warnings only, not counted",
         .run = {.sources = {{"p.asm", long_labels}}, .options = {"nol", "nocre"}},
         .out = label_warnings + assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", long_labels_object}}},
        {.name = "labels too long, gnu and listed: pass 2's warnings once each",
         .run = {.sources = {{"p.asm", long_labels}}, .options = {"gnu", "nocre"}},
         .out = assembling("p.asm") + long_labels_listing + counts(0, 3),
         .err = gnu_label_warnings,
         .files = {{"p.s19", long_labels_object}}},
        {.name = "labels too long, gnu and not listed: still once each, counted",
         .run = {.sources = {{"p.asm", long_labels}}, .options = {"gnu", "nol", "nocre"}},
         .out = assembling("p.asm") + counts(0, 3),
         .err = gnu_label_warnings,
         .files = {{"p.s19", long_labels_object}}},
        {.name = "a label too long in the second source names that source's line",
         .run = {.sources = {{"a.asm", " nop\n"}, {"b.asm", "abcdefghijklmnop nop\n"}},
                 .options = {"nocre"}},
         .out = warning("b.asm", 1, "Label too long") + assembling("a.asm") +
                list(1, 0, {0x01}, " nop") + assembling("b.asm") +
                warning("b.asm", 1, "Label too long") + list(2, 1, {0x01}, "abcdefghijklmnop nop") +
                counts(0, 1),
         .files = {{"a.s19", s1(0, {0x01}) + s1(1, {0x01}) + s9()}}},
        {.name = "a line too long and its label too long, listed",
         .run = {.sources = {{"p.asm", long_line}}, .options = {"nocre"}},
         .out = long_line_warnings + assembling("p.asm") + long_line_warnings + long_line_listing +
                counts(0, 2),
         .files = {{"p.s19", s1(0, {0x01}) + s9()}}},
        {.name = "a line too long and its label too long, gnu",
         .run = {.sources = {{"p.asm", long_line}}, .options = {"gnu", "nocre"}},
         .out = assembling("p.asm") + long_line_listing + counts(0, 2),
         .err =
             gnu_warning("p.asm", 1, "Line too long") + gnu_warning("p.asm", 1, "Label too long"),
         .files = {{"p.s19", s1(0, {0x01}) + s9()}}},
        {.name = "mnemonics too long: pass 1's errors in the order of the fields",
         .run = {.sources = {{"p.asm", long_mnemonics}}, .options = {"nocre"}},
         .out = error("p.asm", 1, "Mnemonic/Directive too long") +
                error("p.asm", 1, "Unrecognized Mnemonic") + warning("p.asm", 2, "Label too long") +
                error("p.asm", 2, "Mnemonic/Directive too long") +
                error("p.asm", 2, "Unrecognized Mnemonic") + counts(4, 1),
         .status = 4},
        {.name = "mnemonics too long, gnu: pass 1's diagnostics, as pass 2 never runs",
         .run = {.sources = {{"p.asm", long_mnemonics}}, .options = {"gnu", "nocre"}},
         .out = counts(4, 1),
         .err = gnu_error("p.asm", 1, "Mnemonic/Directive too long") +
                gnu_error("p.asm", 1, "Unrecognized Mnemonic") +
                gnu_warning("p.asm", 2, "Label too long") +
                gnu_error("p.asm", 2, "Mnemonic/Directive too long") +
                gnu_error("p.asm", 2, "Unrecognized Mnemonic"),
         .status = 4},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// Pass 1 keeps the cuts of a long program outside memory, a buffer of 16384
// at a time, and pass 2 reads them back: every line past each buffer's end
// must still take its own cut, not a neighbour's. Five forms in turn, each
// with its fields elsewhere, so a cut taken one line off gives other bytes.
TEST(LineCuts, EveryLineOfALongProgramTakesItsOwnCut) {
    // Two full buffers of 16384 lines and 7232 more in a third. As 16384 is not a multiple of 5,
    // the buffers start on different forms: i = 16384 is a nop and i = 32768 the ldab line.
    const int lines = 40000;
    std::string source;
    srecord::bytes code;
    for (int i = 0; i < lines; ++i) {
        // Keeps the operand within one byte, so that no "Value truncated" warning can arise, and
        // makes it differ between nearby lines: i = 6 gives 86 06, and i = 256 starts again with
        // 86 00.
        const int value = i & 0xFF;
        // Five lines give 1 + 2 + 0 + 2 + 1 = 6 bytes, so the program makes 48000 in all and its
        // addresses stay below 65536. A form with more bytes would need that sum done again.
        switch (i % 5) {
        case 0:
            // The number makes the label unique, and the longest, L39998 or shorter, is well
            // within the length a label may have, so neither a redefinition nor a long label is
            // reported.
            source += "L" + std::to_string(i) + " inca\n";
            code.push_back(0x4C);
            break;
        case 1:
            source += " ldaa #" + std::to_string(value) + "\n";
            code.insert(code.end(), {0x86, static_cast<std::uint8_t>(value)});
            break;
        // Adds a line but no bytes, so lines and addresses drift apart.
        case 2: source += "* a comment\n"; break;
        case 3:
            // The wide gaps put the mnemonic and the operand at columns that no other form uses,
            // and the comment behind them must not be taken into the operand.
            source += "        ldab      #" + std::to_string(value) + "  ; and a comment\n";
            code.insert(code.end(), {0xC6, static_cast<std::uint8_t>(value)});
            break;
        default: source += " nop\n"; code.push_back(0x01);
        }
    }
    e2e::outcome r = e2e::run("asm-a", source, {"nol", "nocre"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.diagnostics, std::vector<std::string>{});
    // With the listing off, the object is where a wrong cut shows, so all the bytes are compared
    // and not just a sample.
    EXPECT_EQ(r.file("p.s19"), run_of(0, code) + s9());
}

} // namespace
