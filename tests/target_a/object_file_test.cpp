// The S-record object file, byte for byte: record splitting, flush points,
// the end record, the wrap at $FFFF, and a failed write.
#include <gtest/gtest.h>

#include <cctype>

#include "e2e.h"
#include "expect.h"
#include "harness.h"
#include "host.h"
#include "live_run.h"

namespace {

using expect::bytes;
using expect::repeat;
using srecord::s1;
using srecord::s9;

const std::string end_record = "S9030000FC\r\n";

bytes concat(bytes a, const bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct object_case {
    const char *name;
    std::string source;
    std::string object;
};

void PrintTo(const object_case &c, std::ostream *os) {
    *os << c.name;
}

class ObjectBytes : public ::testing::TestWithParam<object_case> {};

TEST_P(ObjectBytes, MatchExactly) {
    e2e::outcome r = e2e::run("asm-a", GetParam().source, {"nol"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.file("p.s19"), GetParam().object);
    EXPECT_EQ(srecord::read(r.file("p.s19")).problems, std::vector<std::string>{});
}

const bytes digits40 = [] {
    bytes b;
    for (int i = 0; i < 40; ++i)
        b.push_back(static_cast<std::uint8_t>('0' + i % 10));
    return b;
}();

INSTANTIATE_TEST_SUITE_P(
    Records, ObjectBytes,
    ::testing::Values(
        object_case{.name = "FormatExampleWithEntryPoint",
                    .source = " org $100\n fdb $1234\n end $100\n",
                    .object = "S10501001234B3\r\nS9030100FB\r\n"},
        object_case{.name = "FormatExampleWithoutEntryPoint",
                    .source = " org $100\n fcb $12,$34\n",
                    .object = "S10501001234B3\r\n" + end_record},
        object_case{.name = "NoBytesOnlyTheEndRecord",
                    .source = "* nothing\n\nlabel\n",
                    .object = end_record},
        // 40 bytes: 32 go out at once, 8 wait and share a record with the nop.
        object_case{
            .name = "FortyByteStatement",
            .source = " org $100\n fcc /0123456789012345678901234567890123456789/\n nop\n",
            .object = s1(0x100, bytes(digits40.begin(), digits40.begin() + 32)) +
                      s1(0x120, concat(bytes(digits40.begin() + 32, digits40.end()), {0x01})) +
                      end_record},
        object_case{.name = "StatementsShareRecords",
                    .source =
                        [] {
                            std::string s;
                            for (int i = 0; i < 20; ++i)
                                s += " ldx #$1234\n";
                            return s;
                        }(),
                    .object =
                        [] {
                            bytes all;
                            for (int i = 0; i < 20; ++i)
                                all = concat(all, {0xCE, 0x12, 0x34});
                            return s1(0, bytes(all.begin(), all.begin() + 32)) +
                                   s1(0x20, bytes(all.begin() + 32, all.end())) + end_record;
                        }()},
        object_case{.name = "OrgAndRmbEndRecordsNeverEmpty",
                    .source = " fcb 1\n rmb 2\n fcb 2\n org $200\n org $300\n rmb 0\n fcb 3\n",
                    .object = s1(0, {1}) + s1(3, {2}) + s1(0x300, {3}) + end_record},
        object_case{.name = "AddressesMayGoBackwards",
                    .source = " org $2000\n fcb 1\n org $1000\n fcb 2\n",
                    .object = s1(0x2000, {1}) + s1(0x1000, {2}) + end_record},
        object_case{.name = "OnlyLowBitsOfWideValues",
                    .source = " fcb -1,<$1234,'A\n fill $1ff,2\n",
                    .object = s1(0, {0xFF, 0x34, 0x41, 0xFF, 0xFF}) + end_record},
        // At the wrap the waiting record goes out first, so no record runs
        // past $FFFF.
        object_case{.name = "WrapEndsTheWaitingRecord",
                    .source = " org $FFF0\n zmb 20\n nop\n",
                    .object = s1(0xFFF0, repeat(0, 16)) + s1(0, {0, 0, 0, 0, 1}) + end_record},
        object_case{.name = "WrapInsideOneStatement",
                    .source = " org $FFE8\n fcc /0123456789012345678901234567890123456789/\n",
                    .object = s1(0xFFE8, bytes(digits40.begin(), digits40.begin() + 24)) +
                              s1(0, bytes(digits40.begin() + 24, digits40.end())) + end_record},
        object_case{.name = "FullRecordEndingAtTheWrap",
                    .source = " org $FFE0\n zmb 32\n fcb 9\n",
                    .object = s1(0xFFE0, repeat(0, 32)) + s1(0, {9}) + end_record},
        // Pass 1 cannot know far, so its uses take the extended form in both
        // passes; near is known and stays direct, and so does far under '<'.
        object_case{.name = "ForwardWordOperandsTakeTheExtendedForm",
                    .source = "near equ $20\n ldd near\n addd far\n std far\n ldd <far\n"
                              "after nop\n fdb after\nfar equ $10\n",
                    .object = s1(0, {0xDC, 0x20, 0xF3, 0x00, 0x10, 0xFD, 0x00, 0x10, 0xDC, 0x10,
                                     0x01, 0x00, 0x0A}) +
                              end_record},
        object_case{.name = "InstructionAcrossTheWrap",
                    .source = " org $FFFE\n ldx #$1234\n",
                    .object = s1(0xFFFE, {0xCE, 0x12}) + s1(0, {0x34}) + end_record},
        // An instruction's last byte that fills the record, or lands at
        // $FFFF, sends it out before the next byte.
        object_case{.name = "InstructionFillsTheRecord",
                    .source =
                        [] {
                            std::string s;
                            for (int i = 0; i < 16; ++i)
                                s += " ldaa #$55\n";
                            return s + " nop\n";
                        }(),
                    .object =
                        [] {
                            bytes all;
                            for (int i = 0; i < 16; ++i)
                                all = concat(all, {0x86, 0x55});
                            return s1(0, all) + s1(0x20, {0x01}) + end_record;
                        }()},
        object_case{.name = "InstructionEndingAtTheWrap",
                    .source = " org $FFFD\n ldx #$1234\n nop\n",
                    .object = s1(0xFFFD, {0xCE, 0x12, 0x34}) + s1(0, {0x01}) + end_record}),
    [](const ::testing::TestParamInfo<object_case> &info) { return std::string(info.param.name); });

TEST(ObjectFile, EveryFileEndsItsRecord) {
    e2e::outcome r = e2e::run(
        {.sources = {{"a.asm", " fcb 1,2\n"}, {"b.asm", " fcb 3\n end 1\n"}}, .options = {"nol"}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.file("a.s19"), s1(0, {1, 2}) + s1(2, {3}) + s9(1));
}

// Loads a program with several kinds of data and origins with an
// independent reader and checks every byte at its address.
TEST(ObjectFile, EveryByteLandsAtItsAddress) {
    const std::string source = " org $2000\n"
                               "start ldaa #1\n"
                               " fdb $abcd,start\n"
                               " org $1000\n"
                               " fcc /hi/\n"
                               " rmb 3\n"
                               " fcb 7\n"
                               " org $3000\n"
                               " fill $5a,300\n"
                               " jmp start\n"
                               " end start\n";
    e2e::outcome r = e2e::run("asm-a", source, {"nol"});
    ASSERT_EQ(r.status, 0) << r.out;
    srecord::image image = srecord::read(r.file("p.s19"));
    EXPECT_EQ(image.problems, std::vector<std::string>{});
    std::map<std::uint32_t, std::uint8_t> want{{0x2000, 0x86}, {0x2001, 0x01}, {0x2002, 0xAB},
                                               {0x2003, 0xCD}, {0x2004, 0x20}, {0x2005, 0x00},
                                               {0x1000, 'h'},  {0x1001, 'i'},  {0x1005, 0x07},
                                               {0x312C, 0x7E}, {0x312D, 0x20}, {0x312E, 0x00}};
    for (std::uint32_t a = 0x3000; a < 0x3000 + 300; ++a)
        want[a] = 0x5A;
    EXPECT_EQ(image.memory, want);
    EXPECT_TRUE(image.has_end);
    EXPECT_EQ(image.entry, 0x2000);
    // 300 + 3 bytes in full records of 32 and one of the rest.
    std::vector<std::size_t> sizes;
    for (const srecord::line &l : image.records)
        if (l.type == '1') sizes.push_back(l.data.size());
    ASSERT_GE(sizes.size(), 10u);
    sizes.erase(sizes.begin(), sizes.end() - 10);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{32, 32, 32, 32, 32, 32, 32, 32, 32, 15}));
}

// Everything that wraps around $FFFF many times over still loads cleanly.
TEST(ObjectFile, LongRunsAcrossTheWrapLoadCleanly) {
    std::string source = " org $FF05\n";
    for (int i = 0; i < 200; ++i)
        source += " ldx #$1234\n fcc /abcde/\n zmb 13\n";
    e2e::outcome r = e2e::run("asm-a", source, {"nol"});
    ASSERT_EQ(r.status, 0);
    srecord::image image = srecord::read(r.file("p.s19"));
    // 200 * 21 bytes = 4200, starting at FF05 so that the wrap falls inside
    // a record: it is crossed once and no byte lands twice or beyond FFFF.
    EXPECT_EQ(image.problems, std::vector<std::string>{});
    EXPECT_EQ(image.memory.size(), 4200u);
    EXPECT_EQ(image.memory[0xFF05], 0xCE);
    EXPECT_EQ(image.memory[(0xFF05 + 21 * 13) & 0xFFFF], 0xCE);
}

// A run whose writes fail past a file size limit, as on a full disk: what it
// printed and every name left in its folder.
struct limited_run {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> left;
};

limited_run run_limited(const std::string &source, const std::vector<std::string> &options,
                        long limit) {
    harness::scratch_dir dir;
    dir.write("p.asm", source);
    std::vector<std::string> args{"p.asm", "-"};
    args.insert(args.end(), options.begin(), options.end());
    live::options opts;
    opts.file_size_limit = limit;
    live::run run(harness::program("asm-a"), args, dir.path(), opts);
    limited_run r;
    r.status = run.finish();
    r.out = run.out();
    r.err = run.err();
    r.left = dir.entries();
    return r;
}

// The object (122 bytes) is written only at the end: the failure is reported
// there, before the cycle total and the tables, and leaves no object. The
// limit holds for the file that takes standard error too, so it leaves room
// for the error line.
TEST(WriteFailure, AtTheLastFlushIsFatalBeforeTheTotals) {
    SKIP_WITHOUT(host::need::file_size_limit);
    limited_run r = run_limited("start nop\n ldaa #1\n fill $ee,40\n end start\n", {"c", "s"}, 64);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, expect::assembling("p.asm") + expect::list(1, 0, {0x01}, "start nop", 2) +
                         expect::list(2, 1, {0x86, 0x01}, " ldaa #1", 2) +
                         expect::list(3, 3, expect::repeat(0xEE, 40), " fill $ee,40") +
                         expect::list(4, 43, {}, " end start") + "Error writing object file\n");
    EXPECT_EQ(r.err, "fatal:  perror: File too large\n");
    EXPECT_EQ(r.left, std::vector<std::string>{"p.asm"});
}

// 4000 records of 76 bytes fill the stream's buffer many times over: the
// first failed write stops the run at once, so the listing ends in the
// middle of the source.
TEST(WriteFailure, InTheMiddleOfPassTwoStopsThere) {
    SKIP_WITHOUT(host::need::file_size_limit);
    const int statements = 4000;
    const long limit = 32768;
    std::string source;
    for (int i = 0; i < statements; ++i)
        source += " fill $ee,32\n";
    limited_run r = run_limited(source, {}, limit);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "fatal:  perror: File too large\n");
    EXPECT_EQ(r.left, std::vector<std::string>{"p.asm"});
    // Each listed statement starts a line with its number and a blank.
    int listed = 0;
    for (const std::string &l : harness::lines(r.out))
        if (l.size() > 5 && l[4] == ' ' && std::isdigit(static_cast<unsigned char>(l[0]))) ++listed;
    EXPECT_GT(listed * 76L, limit) << "a write failed before the limit was reached";
    EXPECT_LT(listed, statements) << "the run went on to the end";
    std::string listing;
    for (int i = 1; i <= listed; ++i)
        listing +=
            expect::list(i, (32 * (i - 1)) & 0xFFFF, expect::repeat(0xEE, 32), " fill $ee,32");
    EXPECT_EQ(r.out, expect::assembling("p.asm") + listing + "Error writing object file\n");
}

// Pass 1 keeps the cuts of the lines of a long program (4 bytes a line) in a
// private file beside the object: 20000 lines overflow the first 16384 kept
// in memory, and the write past the limit stops the run before pass 2.
TEST(WriteFailure, OfTheLineCutsStopsPassOne) {
    SKIP_WITHOUT(host::need::file_size_limit);
    std::string source;
    for (int i = 0; i < 20000; ++i)
        source += " nop\n";
    limited_run r = run_limited(source, {}, 32768);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Unable to write to line cut file\n");
    EXPECT_EQ(r.err, "fatal:  perror: File too large\n");
    EXPECT_EQ(r.left, std::vector<std::string>{"p.asm"});
}

} // namespace
