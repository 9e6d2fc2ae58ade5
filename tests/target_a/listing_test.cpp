// Listing lines column by column: line numbers, addresses, byte cells,
// continuation lines, cycle fields and the cycle totals.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e.h"
#include "srecord.h"

namespace {

// Compares the assembler's printed output with lines spelled out column by column, using blanks to
// pad fields that a statement leaves empty. Most tests run a small source through e2e::run and
// check what e2e::listing_lines extracts; those concerned with headings, blank lines or the
// closing counts compare the whole output instead. Between them they cover byte cells and
// continuation lines, long data, line numbers past 65535, cycle totals and a run over two source
// files.
std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// Columns 5-35 of a line with no address, no bytes and no cycle count.
const std::string empty_fields = blanks(4 + 18 + 2 + 7);
// Columns 9-35 of a line with an address but no bytes.
const std::string no_bytes = blanks(18 + 2 + 7);

TEST(Listing, LinesWithZeroToSevenBytes) {
    e2e::outcome r = e2e::run("asm-a", "* hello\n nop\n fcb 1,2,3,4,5,6\n fcb 1,2,3,4,5,6,$ff\n",
                              {"c", "nocre"});
    ASSERT_EQ(r.status, 0);
    // A byte cell is a blank and two digits, so one byte uses 3 of the 18 columns and leaves 15.
    // Six bytes fill the field exactly; the seventh moves to a continuation line. The data lines
    // have no cycle count, so that field stays blank although counting is on.
    EXPECT_EQ(e2e::listing_lines(r.out),
              (std::vector<std::string>{
                  "0001 " + empty_fields + "* hello",
                  "0002 0000 01" + blanks(15) + "  [  2 ]  nop",
                  "0003 0001 01 02 03 04 05 06  " + blanks(7) + " fcb 1,2,3,4,5,6",
                  "0004 0007 01 02 03 04 05 06  " + blanks(7) + " fcb 1,2,3,4,5,6,$ff",
                  "          ff",
                  "  Cycles Counted:  2",
              }));
}

// Continuation lines hold six bytes each in the first line's columns; the
// listing stops at 64 bytes, after a note, while the object file gets them
// all.
TEST(Listing, SixtyFourOneHundredAndThreeHundredBytes) {
    e2e::outcome r = e2e::run("asm-a", " zmb 64\n fill $ab,100\n zmb 300\n", {"nocre"});
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> want{"0001 0000 00 00 00 00 00 00  " + blanks(7) + " zmb 64"};
    for (int i = 0; i < 9; ++i)
        want.push_back(blanks(9) + " 00 00 00 00 00 00");
    // The first line shows 6 bytes and nine continuation lines show 54, so these last 4 make 64.
    // That is exactly the limit, hence no note for this statement.
    want.push_back(blanks(9) + " 00 00 00 00");
    want.push_back("  NOTE (line 2):  Many bytes; listing abbreviated");
    want.push_back("0002 0040 ab ab ab ab ab ab  " + blanks(7) + " fill $ab,100");
    for (int i = 0; i < 9; ++i)
        want.push_back(blanks(9) + " ab ab ab ab ab ab");
    want.push_back(blanks(9) + " ab ab ab ab");
    want.push_back("  NOTE (line 3):  Many bytes; listing abbreviated");
    // The address counts all the bytes, not just the listed ones: 64 + 100 = 164, which is $a4.
    want.push_back("0003 00a4 00 00 00 00 00 00  " + blanks(7) + " zmb 300");
    for (int i = 0; i < 9; ++i)
        want.push_back(blanks(9) + " 00 00 00 00 00 00");
    want.push_back(blanks(9) + " 00 00 00 00");
    EXPECT_EQ(e2e::listing_lines(r.out), want);
    std::vector<std::uint8_t> object = srecord::object_bytes(r.file("p.s19"));
    // This has to stop the test on a mismatch, because the iterator range below reaches index 164.
    ASSERT_EQ(object.size(), 464u);
    // Taken together the two counts prove that the 100 filled bytes sit at offsets 64 to 163 and
    // nowhere else.
    EXPECT_EQ(std::count(object.begin(), object.end(), 0xAB), 100);
    EXPECT_EQ(std::count(object.begin() + 64, object.begin() + 164, 0xAB), 100);
}

TEST(Listing, PageOfMixedStatements) {
    const std::string source = "* mixed page\n"
                               "\n"
                               "start\n"
                               "count equ $1234\n"
                               " org $c000\n"
                               "\tldaa\t#count\n"
                               "buf rmb 4\n"
                               " fcc //\n"
                               " opt s\n"
                               " nam title\n"
                               "loop bra loop  a comment\n"
                               " JSR 0,X\n"
                               " end start\n";
    e2e::outcome r = e2e::run("asm-a", source, {"c", "nocre"});
    ASSERT_EQ(r.status, 0) << r.out;
    // An equ line shows its value in the address column, while a lone label, opt and nam show
    // nothing there. The warning comes before its own line, where $1234 is cut to 34. The rmb
    // moves the address from c002 to c006, and the empty fcc leaves it there for the bra. The
    // cycles add up as 2 + 4 + 8 = 14.
    EXPECT_EQ(e2e::listing_lines(r.out),
              (std::vector<std::string>{
                  "0001 " + empty_fields + "* mixed page",
                  "0002 " + empty_fields,
                  "0003 " + empty_fields + "start",
                  "0004 1234" + no_bytes + "count equ $1234",
                  "0005 c000" + no_bytes + " org $c000",
                  "  p.asm,6:  Warning --- Value truncated",
                  "0006 c000 86 34" + blanks(12) + "  [  2 ] \tldaa\t#count",
                  "0007 c002" + no_bytes + "buf rmb 4",
                  "0008 c006" + no_bytes + " fcc //",
                  "0009 " + empty_fields + " opt s",
                  "0010 " + empty_fields + " nam title",
                  "0011 c006 20 fe" + blanks(12) + "  [  4 ] loop bra loop  a comment",
                  "0012 c008 ad 00" + blanks(12) + "  [  8 ]  JSR 0,X",
                  "0013 c00a" + no_bytes + " end start",
                  "  Cycles Counted:  14",
              }));
    // The symbol table follows the total after a form feed.
    EXPECT_NE(r.out.find("  Cycles Counted:  14\n\n\f\n"), std::string::npos);
}

TEST(Listing, LineNumbersRunOnPastSixteenBits) {
    std::string source;
    for (int i = 1; i < 70000; ++i)
        source += "*c\n";
    source += " nop\n";
    e2e::outcome r = e2e::run("asm-a", source, {"nocre"});
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> got = e2e::listing_lines(r.out);
    ASSERT_EQ(got.size(), 70000u);
    EXPECT_EQ(got[9998], "9999 " + empty_fields + "*c");
    EXPECT_EQ(got[9999], "10000 " + empty_fields + "*c"); // five digits widen the line
    // Index i holds line i + 1, so these pairs straddle the places where a signed (32767) and an
    // unsigned (65535) 16-bit counter would wrap.
    EXPECT_EQ(got[32766], "32767 " + empty_fields + "*c");
    EXPECT_EQ(got[32767], "32768 " + empty_fields + "*c");
    EXPECT_EQ(got[65535], "65536 " + empty_fields + "*c");
    EXPECT_EQ(got[69999], "70000 0000 01" + blanks(15) + "  " + blanks(7) + " nop");
    // A counter that wrapped to a negative value would print a minus sign first; this looks for
    // one on the lines not compared above.
    for (const std::string &line : got)
        ASSERT_NE(line[0], '-');
}

TEST(Listing, CycleTotalBeyondSixteenBitsEvenWithoutListing) {
    std::string source;
    for (int i = 0; i < 6000; ++i)
        source += " swi\n";
    e2e::outcome r = e2e::run("asm-a", source, {"c", "nol", "nocre"});
    ASSERT_EQ(r.status, 0);
    // 6000 swi at 12 cycles make 72000, more than 16 bits can hold. The option nol drops the
    // statement lines but not the heading, the total or the closing counts.
    EXPECT_EQ(r.out, "\n  Assembling p.asm\n  Cycles Counted:  72000\n\n\n\nNumber of errors "
                     "0\nNumber of warnings 0\n");
}

TEST(Listing, CycleTotalAfterOptNocAndAtTheEnd) {
    e2e::outcome r =
        e2e::run("asm-a", " opt c\n nop\n opt noc\n nop\n opt contc\n swi\n", {"nocre"});
    ASSERT_EQ(r.status, 0);
    const std::string want = "\n  Assembling p.asm\n"
                             "0001 " +
                             empty_fields +
                             " opt c\n"
                             "0002 0000 01" +
                             blanks(15) +
                             "  [  2 ]  nop\n"
                             "0003 " +
                             empty_fields +
                             " opt noc\n"
                             "  Cycles Counted:  2\n\n"
                             "0004 0001 01" +
                             blanks(15) + "  " + blanks(7) +
                             " nop\n"
                             "0005 " +
                             empty_fields +
                             " opt contc\n"
                             "0006 0002 3f" +
                             blanks(15) +
                             "  [ 12 ]  swi\n"
                             "  Cycles Counted:  14\n\n"
                             "\n\nNumber of errors 0\nNumber of warnings 0\n";
    EXPECT_EQ(r.out, want);
}

TEST(Listing, LineNumbersRunOnAcrossFiles) {
    e2e::outcome r =
        e2e::run({.sources = {{"a.asm", " nop\n"}, {"b.asm", " tab\n"}}, .options = {"nocre"}});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\n  Assembling a.asm\n"
                     "0001 0000 01" +
                         blanks(15) + "  " + blanks(7) +
                         " nop\n"
                         "\n  Assembling b.asm\n"
                         "0002 0001 16" +
                         blanks(15) + "  " + blanks(7) +
                         " tab\n"
                         "\n\nNumber of errors 0\nNumber of warnings 0\n");
}

} // namespace
