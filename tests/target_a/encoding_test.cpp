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
    for (std::string cell; in >> cell;)
        b.push_back(static_cast<std::uint8_t>(std::stoi(cell, nullptr, 16)));
    return b;
}

struct statement_case {
    const char *text;
    const char *code;    // hex bytes
    int cycles;          // with counting on
    const char *warning; // printed in both passes, or ""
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
    EXPECT_EQ(e2e::diagnostics(r.out.substr(0, r.out.find("\n  Assembling"))), pass1);
    std::vector<std::string> got = e2e::listing_lines(r.out);
    ASSERT_EQ(got.size(), listing.size()) << r.out;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], listing[i]);
    EXPECT_EQ(srecord::object_bytes(r.file("p.s19")), image);
    EXPECT_NE(r.out.find("Number of warnings " + std::to_string(pass1.size()) + "\n"),
              std::string::npos);
}

TEST(Encoding, WorkedExamples) {
    check_program({
        {"ldaa #$1234", "86 34", 2, "Value truncated"},
        {"ldx #$1234", "CE 12 34", 3, ""},
        {"ldaa $10", "96 10", 3, ""},
        {"ldaa $100", "B6 01 00", 4, ""},
        {"ldaa -1", "B6 FF FF", 4, ""},
        {"ldaa <$1234", "96 34", 3, ""},
        {"ldaa >$10", "B6 00 10", 4, ""},
        {"ldaa 5,x", "A6 05", 5, ""},
        {"ldaa 5,X", "A6 05", 5, ""},
        {"ldaa ,x", "A6 00", 5, ""},
        {"ldaa x", "A6 00", 5, ""},
        {"ldaa X ;text", "A6 00", 5, ""},
        {"ldaa 300,x", "A6 2C", 5, "Value Truncated"},
        {"ldaa -1,x", "A6 FF", 5, "Value Truncated"},
        {"ldaa 5,y", "A6 05", 5, "Indexed Addressing Assumed"},
        {"ldaa ,y", "A6 00", 5, "Indexed Addressing Assumed"},
        {"ldaa 5, x", "A6 05", 5, "Indexed Addressing Assumed"},
        {"ldaa 5 ,x", "96 05", 3, ""},
        {"ldaa #5,x", "86 05", 2, ""},
        {"jsr 0,x", "AD 00", 8, ""},
        {"jsr $12", "9D 12", 8, ""},
        {"jsr $1234", "BD 12 34", 9, ""},
        {"clr $10", "7F 00 10", 6, ""},
        {"clr 3,x", "6F 03", 7, ""},
        {"clr #3", "7F 00 03", 6, ""},
        {"bra *", "20 FE", 4, ""},
        {"incrb", "5C", 2, ""},
    });
}

// A few rows of each class in each form, bytes worked out by hand.
TEST(Encoding, FormsOfEachClass) {
    check_program(
        {
            // general
            {"adda #$12", "8B 12", 2, ""},
            {"adda $12", "9B 12", 3, ""},
            {"adda 7,x", "AB 07", 5, ""},
            {"adda $1234", "BB 12 34", 4, ""},
            {"subb 0", "D0 00", 3, ""},
            {"subb 255", "D0 FF", 3, ""},
            {"subb 256", "F0 01 00", 4, ""},
            {"subb $8000", "F0 80 00", 4, ""},
            {"eorb x", "E8 00", 5, ""},
            {"cmpb ,X", "E1 00", 5, ""},
            {"oraa X+1", "9A 06", 3, ""}, // X is a symbol here, not the register
            {"anda #-1", "84 FF", 2, ""},
            {"bitb #'A", "C5 41", 2, ""},
            // no immediate
            {"staa $12", "97 12", 4, ""},
            {"staa 3,x", "A7 03", 6, ""},
            {"staa $1234", "B7 12 34", 5, ""},
            {"stab x", "E7 00", 6, ""},
            {"stx $12", "DF 12", 5, ""},
            {"stx ,x", "EF 00", 7, ""},
            {"stx $1234", "FF 12 34", 6, ""},
            {"sts <$1280", "9F 80", 5, ""},
            {"sts 0,x", "AF 00", 7, ""},
            {"sts >$80", "BF 00 80", 6, ""},
            {"std $12", "DD 12", 4, ""},
            {"std ,x", "ED 00", 6, ""},
            {"std >$12", "FD 00 12", 5, ""},
            // word immediate
            {"ldx #$1234", "CE 12 34", 3, ""},
            {"ldx $12", "DE 12", 4, ""},
            {"ldx 2,x", "EE 02", 6, ""},
            {"ldx $1234", "FE 12 34", 5, ""},
            {"cpx #-1", "8C FF FF", 3, ""},
            {"lds #5", "8E 00 05", 3, ""},
            {"subd $20", "93 20", 4, ""},
            {"subd 1,x", "A3 01", 6, ""},
            {"subd $300", "B3 03 00", 5, ""},
            {"addd #$1234", "C3 12 34", 4, ""},
            {"addd $12", "D3 12", 5, ""},
            {"addd 7,x", "E3 07", 7, ""},
            {"addd $1234", "F3 12 34", 6, ""},
            {"ldd #-2", "CC FF FE", 3, ""},
            {"ldd $80", "DC 80", 4, ""},
            {"ldd 5,x", "EC 05", 6, ""},
            {"ldd $100", "FC 01 00", 5, ""},
            // indexed or extended
            {"jmp 0,x", "6E 00", 4, ""},
            {"jmp $1234", "7E 12 34", 3, ""},
            {"jmp $12", "7E 00 12", 3, ""},
            {"tst x", "6D 00", 7, ""},
            {"neg ,x", "60 00", 7, ""},
            {"inc <$12", "7C 00 12", 6, ""},
            {"asl #$ff", "78 00 FF", 6, ""},
            {"ror 255,x", "66 FF", 7, ""},
            {"com 256,x", "63 00", 7, "Value Truncated"},
            // inherent: the operand is never read
            {"nop", "01", 2, ""},
            {"swi", "3F", 12, ""},
            {"rti", "3B", 10, ""},
            {"wai", "3E", 9, ""},
            {"tsx #5,x junk", "30", 4, ""},
            {"psha ,y", "36", 4, ""},
            {"abx", "3A", 3, ""},
            {"asld", "05", 3, ""},
            {"lsld", "05", 3, ""},
            {"lsrd", "04", 3, ""},
            {"mul", "3D", 10, ""},
            {"pshx", "3C", 4, ""},
            {"pulx #1", "38", 5, ""},
            // relative
            {"bsr *+2", "8D 00", 8, ""},
            {"bne *-2", "26 FC", 4, ""},
            {"beq *+129", "27 7F", 4, ""},
            {"bcc *-126", "24 80", 4, ""},
            {"brn *+2", "21 00", 3, ""},
        },
        "X equ 5", harness::lines(expect::list(1, 5, {}, "X equ 5")).front());
}

// Cycle adjustments happen whatever the counting state; without counting the
// field stays blank and no total line is printed.
TEST(Encoding, CyclesOnlyShowWithCounting) {
    e2e::outcome r = e2e::run("asm-a", " ldaa 5,x\n jsr 0,x\n", {"nocre"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(e2e::listing_lines(r.out),
              (std::vector<std::string>{"0001 0000 a6 05                      ldaa 5,x",
                                        "0002 0002 ad 00                      jsr 0,x"}));
}

// The indexed form looks at the character after the comma; at the end of the
// operand there is none, and that counts as "not x".
TEST(Encoding, IndexedOperandEndingAtTheComma) {
    check_program({
        {"ldaa 5,", "A6 05", 5, "Indexed Addressing Assumed"},
        {"ldaa ,", "A6 00", 5, "Indexed Addressing Assumed"},
        {"clr 5,", "6F 05", 7, "Indexed Addressing Assumed"},
        {"stx ,", "EF 00", 7, "Indexed Addressing Assumed"},
        {"ldx 1,", "EE 01", 6, "Indexed Addressing Assumed"},
        {"ldaa 5,;c", "A6 05", 5, "Indexed Addressing Assumed"},
        {"ldaa 5,x", "A6 05", 5, ""},
    });
}

struct branch_case {
    const char *name;
    std::string source;
    bytes branch;      // opcode and offset byte
    int branch_at;     // address of the branch
    bool out_of_range; // error in pass 2
};

void PrintTo(const branch_case &c, std::ostream *os) {
    *os << c.name;
}

class Branch : public ::testing::TestWithParam<branch_case> {};

TEST_P(Branch, RangeIsCheckedInPassTwoOnly) {
    const branch_case &c = GetParam();
    e2e::outcome r = e2e::run("asm-a", c.source, {"nocre"});
    std::size_t pass2 = r.out.find("  Assembling p.asm");
    ASSERT_NE(pass2, std::string::npos) << r.out;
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
        EXPECT_EQ(r.entries(), std::vector<std::string>{"p.asm"});
    } else {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.diagnostics, std::vector<std::string>{});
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
    ::testing::Values(
        branch_case{"ForwardPlus127",
                    " org $1000\n nop\n bra there\n rmb 127\nthere nop\n",
                    {0x20, 0x7F},
                    0x1001,
                    false},
        branch_case{"ForwardPlus128",
                    " org $1000\n nop\n bra there\n rmb 128\nthere nop\n",
                    {0x20, 0xFE},
                    0x1001,
                    true},
        branch_case{"BackwardMinus128",
                    " org $1000\nback rmb 126\n bne back\n",
                    {0x26, 0x80},
                    0x107E,
                    false},
        branch_case{"BackwardMinus129",
                    " org $1000\nback rmb 127\n bne back\n",
                    {0x26, 0xFE},
                    0x107F,
                    true},
        branch_case{
            "AbsoluteForward127", " org $1000\n nop\n bsr $1082\n", {0x8D, 0x7F}, 0x1001, false},
        branch_case{
            "AbsoluteForward128", " org $1000\n nop\n bsr $1083\n", {0x8D, 0xFE}, 0x1001, true},
        branch_case{
            "AbsoluteBackward128", " org $1000\n nop\n beq $0F83\n", {0x27, 0x80}, 0x1001, false},
        branch_case{
            "AbsoluteBackward129", " org $1000\n nop\n beq $0F82\n", {0x27, 0xFE}, 0x1001, true},
        branch_case{
            "AcrossTheWrapForward", " org $FFF0\n nop\n bra $0060\n", {0x20, 0x6D}, 0xFFF1, false},
        branch_case{
            "AcrossTheWrapBackward", " org $0010\n nop\n bra $FFA0\n", {0x20, 0x8D}, 0x0011, false},
        branch_case{"NeverBranchForwardPlus128",
                    " org $1000\n nop\n brn there\n rmb 128\nthere nop\n",
                    {0x21, 0xFE},
                    0x1001,
                    true},
        branch_case{"NeverBranchBackwardMinus128",
                    " org $1000\nback rmb 126\n brn back\n",
                    {0x21, 0x80},
                    0x107E,
                    false},
        branch_case{"SelfBranch", " org $1000\n nop\n bvs *\n", {0x29, 0xFE}, 0x1001, false}),
    [](const ::testing::TestParamInfo<branch_case> &info) { return std::string(info.param.name); });

// A branch whose operand cannot be read reports only the evaluator's error.
TEST(Encoding, FailedBranchOperandReportsOnlyTheEvaluatorError) {
    e2e::outcome r = e2e::run("asm-a", " org $1000\n bra (1)\n", {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.diagnostics,
              std::vector<std::string>{"  p.asm,2:  Error -> Missing or unidentifiable operand "});
}

} // namespace
