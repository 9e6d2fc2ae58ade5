// Addressing forms, cycle counts, branch ranges and the encoder's diagnostics,
// seen through the listing and the object file of whole runs.
#include <gtest/gtest.h>

#include <sstream>

#include "e2e.h"
#include "expect.h"
#include "harness.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// "86 34" -> {0x86, 0x34}.
bytes hex_bytes(const std::string &text) {
    bytes b;
    std::istringstream in(text);
    // stoi throws on a cell that does not start with a hex digit, and the cast keeps only the low
    // eight bits of a larger number.
    for (std::string cell; in >> cell;)
        b.push_back(static_cast<std::uint8_t>(std::stoi(cell, nullptr, 16)));
    return b;
}

// One source line and all that it should produce. check_program derives the rest from the order of
// the rows: the line number from the row's place, the address from the lengths of the codes before
// it, so inserting a row moves the later ones. Operands relative to * give the same bytes wherever
// they land, which suits the branch rows.
struct statement_case {
    const char *text;
    const char *code;         // hex bytes
    int cycles;               // with counting on
    const char *warning = ""; // printed in both passes
};

// Runs the statements as one program (each on its own line, starting at 0)
// with cycle counting on, and checks every listed line, every diagnostic,
// the object file and the total.
// A prefix line, if given, comes first and lists as prefix_listing.
void check_program(const std::vector<statement_case> &cases, const std::string &prefix = "",
                   const std::string &prefix_listing = "") {
    std::string source = prefix.empty() ? "" : prefix + "\n";
    std::vector<std::string> pass1, listing;
    bytes image;
    int line = prefix.empty() ? 0 : 1, address = 0;
    long total = 0;
    for (const statement_case &c : cases) {
        std::string text = std::string(" ") + c.text;
        source += text + "\n";
        ++line;
        // A warning comes out in both passes: pass 1 prints it without a listing, pass 2 just
        // before the listing line of its statement, so it goes into both lists, and into listing
        // ahead of the code lines.
        if (*c.warning) {
            std::string diag =
                "  p.asm," + std::to_string(line) + ":  Warning --- " + std::string(c.warning);
            pass1.push_back(diag);
            listing.push_back(diag);
        }
        bytes code = hex_bytes(c.code);
        for (const std::string &l :
             harness::lines(expect::list(line, address, code, text, c.cycles)))
            listing.push_back(l);
        image.insert(image.end(), code.begin(), code.end());
        address += static_cast<int>(code.size());
        total += c.cycles;
    }
    if (!prefix.empty()) listing.insert(listing.begin(), prefix_listing);
    listing.push_back("  Cycles Counted:  " + std::to_string(total));

    e2e::outcome r = e2e::run("asm-a", source, {"c", "nocre"});
    EXPECT_EQ(r.status, 0) << r.out;
    // Pass 1 is the output before the heading of pass 2. Were the heading missing, find would give
    // npos and substr the whole output.
    EXPECT_EQ(e2e::diagnostics(r.out.substr(0, r.out.find("\n  Assembling"))), pass1);
    std::vector<std::string> got = e2e::listing_lines(r.out);
    // Leaves check_program, not the calling test, when the counts differ, so that the loop below
    // never indexes past the end of the shorter list. The count covers warnings and the total line
    // as well as statements.
    ASSERT_EQ(got.size(), listing.size()) << r.out;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], listing[i]);
    // Each statement follows directly on the last, so the object's bytes are the codes joined in
    // order.
    EXPECT_EQ(srecord::object_bytes(r.file("p.s19")), image);
    // The summary counts a warning once although both passes print it, hence pass1.size(). The
    // line end in the search text keeps an expected 1 from matching 12.
    EXPECT_NE(r.out.find("Number of warnings " + std::to_string(pass1.size()) + "\n"),
              std::string::npos);
}

// The operand's spelling and value choose the form: $10 fits a byte and goes direct, $100 and -1
// (FFFF) go extended, and < or > overrides this. Too large an offset keeps its low byte, 300 being
// $12C and so 2C; its warning has a capital T where the immediate form's has a small one. In "5
// ,x" the operand ends at the blank, which leaves a direct 5, while "5, x" has a blank after the
// comma and is still taken as indexed. clr has no direct form, so $10 takes two bytes.
TEST(Encoding, WorkedExamples) {
    check_program({
        {.text = "ldaa #$1234", .code = "86 34", .cycles = 2, .warning = "Value truncated"},
        {.text = "ldx #$1234", .code = "CE 12 34", .cycles = 3},
        {.text = "ldaa $10", .code = "96 10", .cycles = 3},
        {.text = "ldaa $100", .code = "B6 01 00", .cycles = 4},
        {.text = "ldaa -1", .code = "B6 FF FF", .cycles = 4},
        {.text = "ldaa <$1234", .code = "96 34", .cycles = 3},
        {.text = "ldaa >$10", .code = "B6 00 10", .cycles = 4},
        {.text = "ldaa 5,x", .code = "A6 05", .cycles = 5},
        {.text = "ldaa 5,X", .code = "A6 05", .cycles = 5},
        {.text = "ldaa ,x", .code = "A6 00", .cycles = 5},
        {.text = "ldaa x", .code = "A6 00", .cycles = 5},
        {.text = "ldaa X ;text", .code = "A6 00", .cycles = 5},
        {.text = "ldaa 300,x", .code = "A6 2C", .cycles = 5, .warning = "Value Truncated"},
        {.text = "ldaa -1,x", .code = "A6 FF", .cycles = 5, .warning = "Value Truncated"},
        {.text = "ldaa 5,y", .code = "A6 05", .cycles = 5, .warning = "Indexed Addressing Assumed"},
        {.text = "ldaa ,y", .code = "A6 00", .cycles = 5, .warning = "Indexed Addressing Assumed"},
        {.text = "ldaa 5, x",
         .code = "A6 05",
         .cycles = 5,
         .warning = "Indexed Addressing Assumed"},
        {.text = "ldaa 5 ,x", .code = "96 05", .cycles = 3},
        {.text = "ldaa #5,x", .code = "86 05", .cycles = 2},
        {.text = "jsr 0,x", .code = "AD 00", .cycles = 8},
        {.text = "jsr $12", .code = "9D 12", .cycles = 8},
        {.text = "jsr $1234", .code = "BD 12 34", .cycles = 9},
        {.text = "clr $10", .code = "7F 00 10", .cycles = 6},
        {.text = "clr 3,x", .code = "6F 03", .cycles = 7},
        {.text = "clr #3", .code = "7F 00 03", .cycles = 6},
        {.text = "bra *", .code = "20 FE", .cycles = 4},
        {.text = "incrb", .code = "5C", .cycles = 2},
    });
}

// A few rows of each class in each form, bytes worked out by hand.
TEST(Encoding, FormsOfEachClass) {
    // The prefix defines X as 5, so X+1 is 6 and goes direct, while a bare x stays the register.
    // Its listing shows the symbol's value in the address place and no code, and the first
    // statement still starts at 0. Branch offsets count from the byte after the two-byte branch:
    // *+129 is 127 ahead of it, 7F, and *-126 is 128 behind, 80, the two ends of the range. For
    // subb, 255 is the last direct value and 256 the first extended one; jmp and inc stay extended
    // even for $12.
    check_program(
        {
            // general
            {.text = "adda #$12", .code = "8B 12", .cycles = 2},
            {.text = "adda $12", .code = "9B 12", .cycles = 3},
            {.text = "adda 7,x", .code = "AB 07", .cycles = 5},
            {.text = "adda $1234", .code = "BB 12 34", .cycles = 4},
            {.text = "subb 0", .code = "D0 00", .cycles = 3},
            {.text = "subb 255", .code = "D0 FF", .cycles = 3},
            {.text = "subb 256", .code = "F0 01 00", .cycles = 4},
            {.text = "subb $8000", .code = "F0 80 00", .cycles = 4},
            {.text = "eorb x", .code = "E8 00", .cycles = 5},
            {.text = "cmpb ,X", .code = "E1 00", .cycles = 5},
            // X is a symbol here, not the register
            {.text = "oraa X+1", .code = "9A 06", .cycles = 3},
            {.text = "anda #-1", .code = "84 FF", .cycles = 2},
            {.text = "bitb #'A", .code = "C5 41", .cycles = 2},
            // no immediate
            {.text = "staa $12", .code = "97 12", .cycles = 4},
            {.text = "staa 3,x", .code = "A7 03", .cycles = 6},
            {.text = "staa $1234", .code = "B7 12 34", .cycles = 5},
            {.text = "stab x", .code = "E7 00", .cycles = 6},
            {.text = "stx $12", .code = "DF 12", .cycles = 5},
            {.text = "stx ,x", .code = "EF 00", .cycles = 7},
            {.text = "stx $1234", .code = "FF 12 34", .cycles = 6},
            {.text = "sts <$1280", .code = "9F 80", .cycles = 5},
            {.text = "sts 0,x", .code = "AF 00", .cycles = 7},
            {.text = "sts >$80", .code = "BF 00 80", .cycles = 6},
            {.text = "std $12", .code = "DD 12", .cycles = 4},
            {.text = "std ,x", .code = "ED 00", .cycles = 6},
            {.text = "std >$12", .code = "FD 00 12", .cycles = 5},
            // word immediate
            {.text = "ldx #$1234", .code = "CE 12 34", .cycles = 3},
            {.text = "ldx $12", .code = "DE 12", .cycles = 4},
            {.text = "ldx 2,x", .code = "EE 02", .cycles = 6},
            {.text = "ldx $1234", .code = "FE 12 34", .cycles = 5},
            {.text = "cpx #-1", .code = "8C FF FF", .cycles = 3},
            {.text = "lds #5", .code = "8E 00 05", .cycles = 3},
            {.text = "subd $20", .code = "93 20", .cycles = 4},
            {.text = "subd 1,x", .code = "A3 01", .cycles = 6},
            {.text = "subd $300", .code = "B3 03 00", .cycles = 5},
            {.text = "addd #$1234", .code = "C3 12 34", .cycles = 4},
            {.text = "addd $12", .code = "D3 12", .cycles = 5},
            {.text = "addd 7,x", .code = "E3 07", .cycles = 7},
            {.text = "addd $1234", .code = "F3 12 34", .cycles = 6},
            {.text = "ldd #-2", .code = "CC FF FE", .cycles = 3},
            {.text = "ldd $80", .code = "DC 80", .cycles = 4},
            {.text = "ldd 5,x", .code = "EC 05", .cycles = 6},
            {.text = "ldd $100", .code = "FC 01 00", .cycles = 5},
            // indexed or extended
            {.text = "jmp 0,x", .code = "6E 00", .cycles = 4},
            {.text = "jmp $1234", .code = "7E 12 34", .cycles = 3},
            {.text = "jmp $12", .code = "7E 00 12", .cycles = 3},
            {.text = "tst x", .code = "6D 00", .cycles = 7},
            {.text = "neg ,x", .code = "60 00", .cycles = 7},
            {.text = "inc <$12", .code = "7C 00 12", .cycles = 6},
            {.text = "asl #$ff", .code = "78 00 FF", .cycles = 6},
            {.text = "ror 255,x", .code = "66 FF", .cycles = 7},
            {.text = "com 256,x", .code = "63 00", .cycles = 7, .warning = "Value Truncated"},
            // inherent: the operand is never read
            {.text = "nop", .code = "01", .cycles = 2},
            {.text = "swi", .code = "3F", .cycles = 12},
            {.text = "rti", .code = "3B", .cycles = 10},
            {.text = "wai", .code = "3E", .cycles = 9},
            {.text = "tsx #5,x junk", .code = "30", .cycles = 4},
            {.text = "psha ,y", .code = "36", .cycles = 4},
            {.text = "abx", .code = "3A", .cycles = 3},
            {.text = "asld", .code = "05", .cycles = 3},
            {.text = "lsld", .code = "05", .cycles = 3},
            {.text = "lsrd", .code = "04", .cycles = 3},
            {.text = "mul", .code = "3D", .cycles = 10},
            {.text = "pshx", .code = "3C", .cycles = 4},
            {.text = "pulx #1", .code = "38", .cycles = 5},
            // relative
            {.text = "bsr *+2", .code = "8D 00", .cycles = 8},
            {.text = "bne *-2", .code = "26 FC", .cycles = 4},
            {.text = "beq *+129", .code = "27 7F", .cycles = 4},
            {.text = "bcc *-126", .code = "24 80", .cycles = 4},
            {.text = "brn *+2", .code = "21 00", .cycles = 3},
        },
        "X equ 5", harness::lines(expect::list(1, 5, {}, "X equ 5")).front());
}

// Parentheses and shifts in each addressing form: '#' and ",x" keep their
// meaning around them, and the value, not the text, chooses direct or
// extended.
TEST(Encoding, GroupedOperands) {
    // The form is chosen after the whole expression is worked out: (1+1)*$40 is $80 and goes
    // direct, (1+1)*$80 is $100 and goes extended, and $E0FF>>8 is $E0, direct although the number
    // written is wider than a byte. In '( the bracket is a character, code 28, and opens no group.
    // A leading < or > still forces the form and is not taken for part of a shift.
    check_program({
        {.text = "ldaa #(1+2)", .code = "86 03", .cycles = 2},
        {.text = "ldaa #'(", .code = "86 28", .cycles = 2},
        {.text = "ldx #(1<<12)", .code = "CE 10 00", .cycles = 3},
        {.text = "ldaa (2),x", .code = "A6 02", .cycles = 5},
        {.text = "jmp (1+1)*2,x", .code = "6E 04", .cycles = 4},
        {.text = "ldaa (1+1)*$40", .code = "96 80", .cycles = 3},
        {.text = "ldaa (1+1)*$80", .code = "B6 01 00", .cycles = 4},
        {.text = "ldaa <($1234)", .code = "96 34", .cycles = 3},
        {.text = "staa >($12)", .code = "B7 00 12", .cycles = 5},
        {.text = "ldaa $E0FF>>8", .code = "96 E0", .cycles = 3},
        {.text = "bra (*)", .code = "20 FE", .cycles = 4},
    });
}

// Cycle adjustments happen whatever the counting state; without counting the
// field stays blank and no total line is printed.
TEST(Encoding, CyclesOnlyShowWithCounting) {
    // WorkedExamples gives these statements 5 and 8 cycles; here their place holds blanks. As
    // listing_lines also returns the total line when there is one, comparing the whole list shows
    // that none was printed.
    e2e::outcome r = e2e::run("asm-a", " ldaa 5,x\n jsr 0,x\n", {"nocre"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(e2e::listing_lines(r.out),
              (std::vector<std::string>{"0001 0000 a6 05                      ldaa 5,x",
                                        "0002 0002 ad 00                      jsr 0,x"}));
}

// The indexed form looks at the character after the comma; at the end of the
// operand there is none, and that counts as "not x".
TEST(Encoding, IndexedOperandEndingAtTheComma) {
    // The value before the comma is still used, and nothing there counts as 0, so "ldaa 5," gives
    // A6 05 and "ldaa ," gives A6 00. In "5,;c" the character found is the semicolon. The last
    // row, with a proper x, must give no warning.
    check_program({
        {.text = "ldaa 5,", .code = "A6 05", .cycles = 5, .warning = "Indexed Addressing Assumed"},
        {.text = "ldaa ,", .code = "A6 00", .cycles = 5, .warning = "Indexed Addressing Assumed"},
        {.text = "clr 5,", .code = "6F 05", .cycles = 7, .warning = "Indexed Addressing Assumed"},
        {.text = "stx ,", .code = "EF 00", .cycles = 7, .warning = "Indexed Addressing Assumed"},
        {.text = "ldx 1,", .code = "EE 01", .cycles = 6, .warning = "Indexed Addressing Assumed"},
        {.text = "ldaa 5,;c",
         .code = "A6 05",
         .cycles = 5,
         .warning = "Indexed Addressing Assumed"},
        {.text = "ldaa 5,x", .code = "A6 05", .cycles = 5},
    });
}

// A whole program around one branch. The offset is the target minus the address after the branch:
// in ForwardPlus127 that is $1082 - $1003 = 127, 7F, and in BackwardMinus128 $1000 - $1080 = -128,
// 80. Addresses wrap at 16 bits, so $0060 is $6D ahead of $FFF3. An out-of-range case lists FE as
// its offset byte.
struct branch_case {
    // Also the last part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    std::string source;
    bytes branch;      // opcode and offset byte
    int branch_at;     // address of the branch
    bool out_of_range; // error in pass 2
};

// GoogleTest finds this by the argument's type and prints the name in place of the struct's raw
// bytes when a case fails.
void PrintTo(const branch_case &c, std::ostream *os) {
    *os << c.name;
}

class Branch : public ::testing::TestWithParam<branch_case> {};

// Pass 1 must be free of errors, the listing must show the branch bytes at their address, and then
// either the object holds the same bytes or the run fails with one error and no object. In pass 1
// a forward label has no value yet, so its range can be judged only in pass 2.
TEST_P(Branch, RangeIsCheckedInPassTwoOnly) {
    const branch_case &c = GetParam();
    e2e::outcome r = e2e::run("asm-a", c.source, {"nocre"});
    std::size_t pass2 = r.out.find("  Assembling p.asm");
    ASSERT_NE(pass2, std::string::npos) << r.out;
    // rfind looks backwards from the pass 2 heading, so it sees only pass 1. The assertion above
    // matters here: with npos it would search the whole output.
    EXPECT_EQ(r.out.rfind("Error", pass2), std::string::npos) << "pass 1 reported an error";
    // An out-of-range branch leaves no object, so its stand-in offset is
    // seen in the listing; the branch is always the third line.
    std::vector<std::string> listed;
    for (const std::string &l : e2e::listing_lines(r.out))
        if (l.rfind("0003 ", 0) == 0) listed.push_back(l + "\n");
    EXPECT_EQ(listed, std::vector<std::string>{
                          expect::list(3, c.branch_at, c.branch, harness::lines(c.source)[2])});
    if (c.out_of_range) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.diagnostics,
                  std::vector<std::string>{"  p.asm,3:  Error -> Branch out of Range"});
        // Only the source is left in the folder, so the failed run kept no p.s19.
        EXPECT_EQ(r.entries(), std::vector<std::string>{"p.asm"});
    } else {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.diagnostics, std::vector<std::string>{});
        // Read by address, unlike in check_program, because these programs set their own origin
        // and some reserve space between their bytes.
        srecord::image image = srecord::read(r.file("p.s19"));
        EXPECT_EQ(image.problems, std::vector<std::string>{});
        EXPECT_EQ(image.memory[static_cast<std::uint32_t>(c.branch_at)], c.branch[0]);
        EXPECT_EQ(image.memory[static_cast<std::uint32_t>(c.branch_at + 1)], c.branch[1]);
    }
}

// The branch stands on line 3 in every program; the forward ones reach a
// label not yet defined in pass 1, the backward ones one already defined.
INSTANTIATE_TEST_SUITE_P(
    Limits, Branch,
    ::testing::Values(branch_case{.name = "ForwardPlus127",
                                  .source = " org $1000\n nop\n bra there\n rmb 127\nthere nop\n",
                                  .branch = {0x20, 0x7F},
                                  .branch_at = 0x1001,
                                  .out_of_range = false},
                      branch_case{.name = "ForwardPlus128",
                                  .source = " org $1000\n nop\n bra there\n rmb 128\nthere nop\n",
                                  .branch = {0x20, 0xFE},
                                  .branch_at = 0x1001,
                                  .out_of_range = true},
                      branch_case{.name = "BackwardMinus128",
                                  .source = " org $1000\nback rmb 126\n bne back\n",
                                  .branch = {0x26, 0x80},
                                  .branch_at = 0x107E,
                                  .out_of_range = false},
                      branch_case{.name = "BackwardMinus129",
                                  .source = " org $1000\nback rmb 127\n bne back\n",
                                  .branch = {0x26, 0xFE},
                                  .branch_at = 0x107F,
                                  .out_of_range = true},
                      branch_case{.name = "AbsoluteForward127",
                                  .source = " org $1000\n nop\n bsr $1082\n",
                                  .branch = {0x8D, 0x7F},
                                  .branch_at = 0x1001,
                                  .out_of_range = false},
                      branch_case{.name = "AbsoluteForward128",
                                  .source = " org $1000\n nop\n bsr $1083\n",
                                  .branch = {0x8D, 0xFE},
                                  .branch_at = 0x1001,
                                  .out_of_range = true},
                      branch_case{.name = "AbsoluteBackward128",
                                  .source = " org $1000\n nop\n beq $0F83\n",
                                  .branch = {0x27, 0x80},
                                  .branch_at = 0x1001,
                                  .out_of_range = false},
                      branch_case{.name = "AbsoluteBackward129",
                                  .source = " org $1000\n nop\n beq $0F82\n",
                                  .branch = {0x27, 0xFE},
                                  .branch_at = 0x1001,
                                  .out_of_range = true},
                      branch_case{.name = "AcrossTheWrapForward",
                                  .source = " org $FFF0\n nop\n bra $0060\n",
                                  .branch = {0x20, 0x6D},
                                  .branch_at = 0xFFF1,
                                  .out_of_range = false},
                      branch_case{.name = "AcrossTheWrapBackward",
                                  .source = " org $0010\n nop\n bra $FFA0\n",
                                  .branch = {0x20, 0x8D},
                                  .branch_at = 0x0011,
                                  .out_of_range = false},
                      branch_case{.name = "NeverBranchForwardPlus128",
                                  .source = " org $1000\n nop\n brn there\n rmb 128\nthere nop\n",
                                  .branch = {0x21, 0xFE},
                                  .branch_at = 0x1001,
                                  .out_of_range = true},
                      branch_case{.name = "NeverBranchBackwardMinus128",
                                  .source = " org $1000\nback rmb 126\n brn back\n",
                                  .branch = {0x21, 0x80},
                                  .branch_at = 0x107E,
                                  .out_of_range = false},
                      branch_case{.name = "SelfBranch",
                                  .source = " org $1000\n nop\n bvs *\n",
                                  .branch = {0x29, 0xFE},
                                  .branch_at = 0x1001,
                                  .out_of_range = false}),
    [](const ::testing::TestParamInfo<branch_case> &info) { return std::string(info.param.name); });

// A branch whose operand cannot be read reports only the evaluator's error.
TEST(Encoding, FailedBranchOperandReportsOnlyTheEvaluatorError) {
    // At $1000 a target of 0 would lie out of range, so a range check that went on with 0 after
    // the failed operand would add a second error. The exact match of the list, trailing blank
    // included, shows that nothing follows.
    e2e::outcome r = e2e::run("asm-a", " org $1000\n bra [1]\n", {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.diagnostics,
              std::vector<std::string>{"  p.asm,2:  Error -> Missing or unidentifiable operand "});
}

} // namespace
