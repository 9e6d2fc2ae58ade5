// Conditional assembly: each directive's test, nesting, skipped lines in the
// listing, and the messages of conditionals that do not balance.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// Runs small programs through the assembler and compares messages, exit status and object records
// with what each case expects. Most programs put a nop (01) in one branch and a swi (3f) in
// another, so the object bytes show which branch was assembled. Cases that fail in pass 1 expect
// no "Assembling" line and no object, and their status equals the number of errors. The two
// options here turn off the listing and the cross-reference, which leaves only the "Assembling"
// line and the counts on a good run; the listing test at the end does without them.
const std::vector<std::string> quiet = {"nol", "nocre"};

// The branch each test takes for each value, worked out from its name: the
// first branch holds a nop (01), the ELSE branch a swi (3f).
TEST(Conditionals, EachTestComparesASigned16BitValueWithZero) {
    // The value is kept as source text, not as a number, so that the assembler itself has to read
    // the sign, the hex digits or the whole expression.
    struct row {
        const char *directive;
        const char *value;
        bool first_branch;
    };
    // The hex rows sit on the edges of the signed range: $8000 is -32768, so iflt takes it, while
    // $7fff is 32767 and is refused. $ffff is -1, so ifgt refuses it although it would be 65535
    // unsigned. 3*4-12 comes to 0, which ifge accepts, and the last two rows show that the case of
    // a directive's letters does not matter.
    const std::vector<row> rows = {
        {.directive = "ifeq", .value = "0", .first_branch = true},
        {.directive = "ifeq", .value = "1", .first_branch = false},
        {.directive = "ifeq", .value = "-1", .first_branch = false},
        {.directive = "ifne", .value = "0", .first_branch = false},
        {.directive = "ifne", .value = "$ffff", .first_branch = true},
        {.directive = "iflt", .value = "-1", .first_branch = true},
        {.directive = "iflt", .value = "0", .first_branch = false},
        {.directive = "iflt", .value = "$8000", .first_branch = true},
        {.directive = "iflt", .value = "$7fff", .first_branch = false},
        {.directive = "ifle", .value = "0", .first_branch = true},
        {.directive = "ifle", .value = "1", .first_branch = false},
        {.directive = "ifle", .value = "-5", .first_branch = true},
        {.directive = "ifgt", .value = "1", .first_branch = true},
        {.directive = "ifgt", .value = "0", .first_branch = false},
        {.directive = "ifgt", .value = "$ffff", .first_branch = false},
        {.directive = "ifge", .value = "0", .first_branch = true},
        {.directive = "ifge", .value = "-1", .first_branch = false},
        {.directive = "ifge", .value = "3*4-12", .first_branch = true},
        {.directive = "IFEQ", .value = "0", .first_branch = true},
        {.directive = "IfGt", .value = "2", .first_branch = true},
    };
    for (const row &r : rows) {
        // The blank in front keeps the directive out of the label column; a word at the start of
        // the line would be taken as a label, which a conditional refuses. The row ifgt 1 gives "
        // ifgt 1", " nop", " else", " swi", " endc".
        std::string source =
            std::string(" ") + r.directive + " " + r.value + "\n nop\n else\n swi\n endc\n";
        // The program doubles as the case name, so a failing row shows its directive and value.
        // The name only points into source, which therefore has to outlive the call.
        e2e::check(
            {.name = source.c_str(),
             .run = {.sources = {{"p.asm", source}}, .options = quiet},
             .out = assembling("p.asm") + counts(0, 0),
             .files = {{"p.s19",
                        s1(0, {static_cast<std::uint8_t>(r.first_branch ? 0x01 : 0x3F)}) + s9()}}});
    }
}

TEST(Conditionals, IfdefAsksAboutThisPointOfPassOne) {
    // In the first case a wrong answer to either directive would change the object, since only the
    // nop may remain. In the third, the first ifndef is true and its branch defines here, so the
    // second ifndef is false and the swi is left out. The last expects a single error: the refused
    // ifdef still opens a conditional, otherwise its endc would be reported too.
    const std::vector<e2e_case> cases = {
        {.name = "defined before",
         .run = {.sources = {{"p.asm",
                              "one equ 1\n ifdef one\n nop\n endc\n ifndef one\n swi\n endc\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01}) + s9()}}},
        // Pass 2 knows the symbol by then, but takes pass 1's branch.
        {.name = "defined only later",
         .run = {.sources = {{"p.asm", " ifdef late\n nop\n else\n swi\n endc\nlate equ 1\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x3F}) + s9()}}},
        {.name = "a label defined in the branch it decides",
         .run = {.sources = {{"p.asm",
                              " ifndef here\nhere nop\n endc\n ifndef here\n swi\n endc\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01}) + s9()}}},
        {.name = "no symbol name",
         .run = {.sources = {{"p.asm", " ifdef 12\n endc\n"}}, .options = quiet},
         .out = error("p.asm", 1, "Illegal Symbol Name") + counts(1, 0),
         .status = 1},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

std::string nested(int levels) {
    std::string source;
    for (int i = 0; i < levels; ++i)
        source += " ifeq 0\n";
    source += " nop\n";
    // One endc for each ifeq keeps the program balanced, so that depth is the only thing that can
    // be wrong with it.
    for (int i = 0; i < levels; ++i)
        source += " endc\n";
    return source;
}

TEST(Conditionals, NestingAndSkippedLines) {
    // In the counting case the inner ifeq 0 would be true if it were tested, and its else must not
    // be taken for the outer one. Only after the inner endc does the next else belong to ifne 0
    // and select the swi. In the case of unchecked lines, the skipped end matters as well: had it
    // been obeyed, the ifeq would be left open and the final nop never reached. The forward
    // reference is refused even though later turns out to be 0, because the branch has to be
    // chosen in pass 1.
    const std::vector<e2e_case> cases = {
        {.name = "32 levels",
         .run = {.sources = {{"p.asm", nested(32)}}, .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01}) + s9()}}},
        {.name = "33 levels",
         .run = {.sources = {{"p.asm", nested(33)}}, .options = quiet},
         .out = error("p.asm", 33, "Conditional nesting too deep") + counts(1, 0),
         .status = 1},
        {.name = "conditionals inside a skipped branch are only counted",
         .run = {.sources = {{"p.asm", " ifne 0\n ifeq 0\n nop\n else\n nop\n endc\n else\n swi\n"
                                       " endc\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x3F}) + s9()}}},
        {.name = "skipped lines that would be errors are not checked",
         .run = {.sources = {{"p.asm", " ifeq 1\n frob\nabcdefghijklmnopq nop\n ldaa #nosuch\n"
                                       " include gone.inc\n end\n endc\n nop\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01}) + s9()}}},
        {.name = "a forward reference",
         .run = {.sources = {{"p.asm", " ifeq later\n nop\n endc\nlater equ 0\n"}}},
         .out = error("p.asm", 1, "Conditional needs a value known on pass 1") + counts(1, 0),
         .status = 1},
        {.name = "a label on a conditional directive",
         .run = {.sources = {{"p.asm", "lab ifeq 0\n fdb lab\n endc\n"}}},
         .out = error("p.asm", 1, "Label not allowed here") + counts(1, 0),
         .status = 1},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

TEST(Conditionals, DirectivesThatDoNotBalance) {
    const std::vector<e2e_case> cases = {
        {.name = "ELSE and ENDC without IF",
         .run = {.sources = {{"p.asm", " else\n nop\n endc\n"}}},
         .out = error("p.asm", 1, "ELSE without IF") + error("p.asm", 3, "ENDC without IF") +
                counts(2, 0),
         .status = 2},
        {.name = "ELSE after ELSE",
         .run = {.sources = {{"p.asm", " ifeq 0\n else\n else\n endc\n"}}},
         .out = error("p.asm", 3, "ELSE after ELSE") + counts(1, 0),
         .status = 1},
        {.name = "IF without ENDC, on the line of each one left open",
         .run = {.sources = {{"p.asm", " nop\n ifeq 0\n ifne 0\n nop\n"}}},
         .out = error("p.asm", 3, "IF without ENDC") + error("p.asm", 2, "IF without ENDC") +
                counts(2, 0),
         .status = 2},
        {.name = "END inside a conditional",
         .run = {.sources = {{"p.asm", " ifeq 0\n nop\n end\n endc\n"}}},
         .out = error("p.asm", 1, "IF without ENDC") + counts(1, 0),
         .status = 1},
        {.name = "a conditional belongs to its file",
         .run = {.sources = {{"p.asm", " ifeq 0\n include x.inc\n endc\n"}},
                 .extra = {{"x.inc", " endc\n ifne 0\n"}}},
         .out = error("x.inc", 1, "ENDC without IF") + error("x.inc", 2, "IF without ENDC") +
                counts(2, 0),
         .status = 2},
        {.name = "the next named source starts with none open",
         .run = {.sources = {{"a.asm", " ifeq 1\n"}, {"b.asm", " endc\n"}}},
         .out = error("a.asm", 1, "IF without ENDC") + error("b.asm", 1, "ENDC without IF") +
                counts(2, 0),
         .status = 2},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// Skipped lines are listed with their numbers, no address and '-' after the
// number; noskip leaves them out. Conditional directives list no address,
// and their symbols are uses in the cross-reference.
const std::string listed_source = "two equ 2\n"
                                  " ifgt two\n"
                                  " nop\n"
                                  " else\n"
                                  " swi\n"
                                  "* skipped comment\n"
                                  " endc\n";

// A listing line with '-' in place of the blank after its number.
std::string skipped_line(int line, const std::string &text) {
    std::string listed = list(line, no_address, {}, text);
    // The line number fills columns 0 to 3, so the blank after it is at index 4. This index has to
    // follow the layout that list produces.
    listed[4] = '-';
    return listed;
}

TEST(Conditionals, ListingMarksSkippedLines) {
    // The expected listing is cut into three parts so that the noskip case can drop the middle one
    // alone. The equ line shows its value, 2, where other lines show an address; as 2 is greater
    // than 0, the nop is assembled and the swi skipped.
    const std::string shown = list(1, 2, {}, "two equ 2") + list(2, no_address, {}, " ifgt two") +
                              list(3, 0, {0x01}, " nop") + list(4, no_address, {}, " else");
    const std::string skipped = skipped_line(5, " swi") + skipped_line(6, "* skipped comment");
    // The endc keeps number 7 in both cases, because lines that noskip leaves out are still
    // counted.
    const std::string closing = list(7, no_address, {}, " endc");
    const std::string xref = form_feed + symbol_row("two", 2) + " *0001 0002 \n";
    const std::vector<e2e_case> cases = {
        {.name = "skipped lines with '-'",
         .run = {.sources = {{"p.asm", listed_source}}},
         .out = assembling("p.asm") + shown + skipped + closing + xref + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01}) + s9()}}},
        {.name = "noskip leaves them out",
         .run = {.sources = {{"p.asm", listed_source}}, .options = {"noskip"}},
         .out = assembling("p.asm") + shown + closing + xref + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01}) + s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

} // namespace
