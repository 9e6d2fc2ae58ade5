// The builders of expected output and the S-record reader against records
// and lines worked out by hand: every suite's expectations rest on them, so
// if they are wrong every row that uses them proves nothing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "expect.h"
#include "srecord.h"

namespace {

using namespace expect;

TEST(ExpectedValues, HelpersMatchHandWorkedExamples) {
    EXPECT_EQ(s1(0x100, {0x12, 0x34}), "S10501001234B3\r\n");
    EXPECT_EQ(s9(0x100), "S9030100FB\r\n");
    EXPECT_EQ(s9(0), "S9030000FC\r\n");
    EXPECT_EQ(list(1, 0, {1, 2, 3, 4, 5, 6, 7}, " fcb 1,2,3,4,5,6,7"),
              "0001 0000 01 02 03 04 05 06          fcb 1,2,3,4,5,6,7\n          07\n");
    EXPECT_EQ(list(12, 6, {0x86, 1}, " ldaa #1", 2),
              "0012 0006 86 01              [  2 ]  ldaa #1\n");
    EXPECT_EQ(list(3, no_address, {}, " opt l"), "0003" + std::string(33, ' ') + "opt l\n");
}

// Each fault must show as exactly one problem, and a sound file as none.
TEST(SrecordReader, ReportsEachFault) {
    const std::string one = "S104000001FA\r\n", end_record = "S9030000FC\r\n";
    const struct {
        std::string text;
        const char *problem; // nullptr: sound
    } cases[] = {
        {one + end_record, nullptr},
        {"S104000001FA\n" + end_record, "ends in LF without CR"},
        {one + "S9030000FC", "no CR LF at its end"},
        {srecord::record(2, 0, "a") + "\r\n" + end_record, "malformed"},
        {"S104000001fa\r\n" + end_record, "not upper-case hex"},
        {"S105000001FA\r\n" + end_record, "count does not match"},
        {"S104000001FB\r\n" + end_record, "bad checksum"},
        {s1(0, repeat(1, 33)) + end_record, "S1 of 33 bytes"},
        {srecord::record(1, 0, "") + "\r\n" + end_record, "S1 of 0 bytes"},
        {srecord::record(9, 0, "a") + "\r\n", "S9 record with data"},
        {end_record + one, "follows the S9 record"},
        {one, "no S9 record"},
        {one + s1(0, {2}) + end_record, "loads over an earlier byte"},
        {s1(0xFFFF, {1, 2}) + end_record, "runs past FFFF"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> problems = srecord::read(c.text).problems;
        if (c.problem == nullptr) {
            EXPECT_EQ(problems, std::vector<std::string>{}) << c.text;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.text;
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        }
    }
}

// The object of " nop", which a run writes over an earlier one of the same
// bytes: only the date tells the two apart.
const std::string one_nop = "S104000001FA\r\nS9030000FC\r\n";
const e2e::job rewrites_earlier = {
    .sources = {{"p.asm", " nop\n"}}, .options = {"nol", "nocre"}, .earlier = {{"p.s19", one_nop}}};

TEST(EndToEnd, AnEarlierOutputIsToldFromARewrittenOneByItsDate) {
    e2e::outcome rewritten = e2e::run(rewrites_earlier);
    EXPECT_EQ(rewritten.status, 0);
    EXPECT_EQ(rewritten.file("p.s19"), one_nop);
    EXPECT_FALSE(rewritten.keeps_earlier("p.s19"));

    e2e::job refused = rewrites_earlier;
    refused.options = {"bogus"};
    e2e::outcome kept = e2e::run(refused);
    EXPECT_EQ(kept.status, 255);
    EXPECT_TRUE(kept.keeps_earlier("p.s19"));
}

// A case that leaves an earlier output out of its files holds the run to
// keeping it, date and all.
TEST(EndToEnd, CheckFailsACaseThatTouchedAnEarlierOutput) {
    EXPECT_NONFATAL_FAILURE(e2e::check({.name = "rewrites p.s19",
                                        .run = rewrites_earlier,
                                        .out = expect::assembling("p.asm") + counts(0, 0)}),
                            "p.s19 was touched");
}

} // namespace
