// The S-record object file, byte for byte: record splitting, flush points,
// the end record, the wrap at $FFFF, and a failing disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "asm_a_run.h"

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

TEST(ObjectFile, RecordHelperAgreesWithTheFormatExamples) {
    EXPECT_EQ(s1(0x0100, {0x12, 0x34}), "S10501001234B3\r\n");
    EXPECT_EQ(s9(0x0100), "S9030100FB\r\n");
    EXPECT_EQ(s9(0x0000), end_record);
}

// Every object file check in the suites rests on this reader: each fault
// must show as exactly one problem, and a sound file as none.
TEST(ObjectFile, ReaderReportsEachFault) {
    const std::string one = "S104000001FA\r\n";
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
    asm_a::outcome r = asm_a::assemble(GetParam().source, {"nol"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.object, GetParam().object);
    EXPECT_EQ(srecord::read(r.object).problems, std::vector<std::string>{});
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
        object_case{"FormatExampleWithEntryPoint", " org $100\n fdb $1234\n end $100\n",
                    "S10501001234B3\r\nS9030100FB\r\n"},
        object_case{"FormatExampleWithoutEntryPoint", " org $100\n fcb $12,$34\n",
                    "S10501001234B3\r\n" + end_record},
        object_case{"NoBytesOnlyTheEndRecord", "* nothing\n\nlabel\n", end_record},
        // 40 bytes: 32 go out at once, 8 wait and share a record with the nop.
        object_case{"FortyByteStatement",
                    " org $100\n fcc /0123456789012345678901234567890123456789/\n nop\n",
                    s1(0x100, bytes(digits40.begin(), digits40.begin() + 32)) +
                        s1(0x120, concat(bytes(digits40.begin() + 32, digits40.end()), {0x01})) +
                        end_record},
        object_case{"StatementsShareRecords",
                    [] {
                        std::string s;
                        for (int i = 0; i < 20; ++i)
                            s += " ldx #$1234\n";
                        return s;
                    }(),
                    [] {
                        bytes all;
                        for (int i = 0; i < 20; ++i)
                            all = concat(all, {0xCE, 0x12, 0x34});
                        return s1(0, bytes(all.begin(), all.begin() + 32)) +
                               s1(0x20, bytes(all.begin() + 32, all.end())) + end_record;
                    }()},
        object_case{"OrgAndRmbEndRecordsNeverEmpty",
                    " fcb 1\n rmb 2\n fcb 2\n org $200\n org $300\n rmb 0\n fcb 3\n",
                    s1(0, {1}) + s1(3, {2}) + s1(0x300, {3}) + end_record},
        object_case{"AddressesMayGoBackwards", " org $2000\n fcb 1\n org $1000\n fcb 2\n",
                    s1(0x2000, {1}) + s1(0x1000, {2}) + end_record},
        object_case{"OnlyLowBitsOfWideValues", " fcb -1,<$1234,'A\n fill $1ff,2\n",
                    s1(0, {0xFF, 0x34, 0x41, 0xFF, 0xFF}) + end_record},
        // At the wrap the waiting record goes out first, so no record runs
        // past $FFFF.
        object_case{"WrapEndsTheWaitingRecord", " org $FFF0\n zmb 20\n nop\n",
                    s1(0xFFF0, repeat(0, 16)) + s1(0, {0, 0, 0, 0, 1}) + end_record},
        object_case{"WrapInsideOneStatement",
                    " org $FFE8\n fcc /0123456789012345678901234567890123456789/\n",
                    s1(0xFFE8, bytes(digits40.begin(), digits40.begin() + 24)) +
                        s1(0, bytes(digits40.begin() + 24, digits40.end())) + end_record},
        object_case{"FullRecordEndingAtTheWrap", " org $FFE0\n zmb 32\n fcb 9\n",
                    s1(0xFFE0, repeat(0, 32)) + s1(0, {9}) + end_record},
        // Pass 1 cannot know far, so its uses take the extended form in both
        // passes; near is known and stays direct, and so does far under '<'.
        object_case{
            "ForwardWordOperandsTakeTheExtendedForm",
            "near equ $20\n ldd near\n addd far\n std far\n ldd <far\n"
            "after nop\n fdb after\nfar equ $10\n",
            s1(0, {0xDC, 0x20, 0xF3, 0x00, 0x10, 0xFD, 0x00, 0x10, 0xDC, 0x10, 0x01, 0x00, 0x0A}) +
                end_record},
        object_case{"InstructionAcrossTheWrap", " org $FFFE\n ldx #$1234\n",
                    s1(0xFFFE, {0xCE, 0x12}) + s1(0, {0x34}) + end_record}),
    [](const ::testing::TestParamInfo<object_case> &info) { return std::string(info.param.name); });

TEST(ObjectFile, EveryFileEndsItsRecord) {
    harness::scratch_dir dir;
    dir.write("a.asm", " fcb 1,2\n");
    dir.write("b.asm", " fcb 3\n end 1\n");
    harness::run_result r =
        harness::run(harness::program("asm-a"), {"a.asm", "b.asm", "-", "nol"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(dir.read("a.s19"), s1(0, {1, 2}) + s1(2, {3}) + s9(1));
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
    asm_a::outcome r = asm_a::assemble(source, {"nol"});
    ASSERT_EQ(r.status, 0) << r.out;
    srecord::image image = srecord::read(r.object);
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
    asm_a::outcome r = asm_a::assemble(source, {"nol"});
    ASSERT_EQ(r.status, 0);
    srecord::image image = srecord::read(r.object);
    // 200 * 21 bytes = 4200, starting at FF05 so that the wrap falls inside
    // a record: it is crossed once and no byte lands twice or beyond FFFF.
    EXPECT_EQ(image.problems, std::vector<std::string>{});
    EXPECT_EQ(image.memory.size(), 4200u);
    EXPECT_EQ(image.memory[0xFF05], 0xCE);
    EXPECT_EQ(image.memory[(0xFF05 + 21 * 13) & 0xFFFF], 0xCE);
}

class WriteFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        struct stat st;
        if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
    }
};

// The failure is reported where it shows, before the cycle total and the
// tables; the run stops with the fatal status.
TEST_F(WriteFailure, AtTheLastFlushIsFatalBeforeTheTotals) {
    harness::scratch_dir dir;
    dir.write("p.asm", "start nop\n ldaa #1\n end start\n");
    ASSERT_EQ(symlink("/dev/full", dir.file("p.s19").c_str()), 0);
    harness::run_result r =
        harness::run(harness::program("asm-a"), {"p.asm", "-", "c", "s"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err.rfind("fatal:  perror: ", 0), 0u) << r.err;
    std::vector<std::string> lines = harness::lines(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2] + "\n", expect::list(3, 3, {}, " end start"));
    EXPECT_EQ(lines.back(), "Error writing object file");
    EXPECT_EQ(r.out.find("Cycles Counted"), std::string::npos);
    EXPECT_EQ(r.out.find("Number of errors"), std::string::npos);
    EXPECT_EQ(r.out.find('\f'), std::string::npos);
}

TEST_F(WriteFailure, InTheMiddleOfPassTwoStopsThere) {
    harness::scratch_dir dir;
    std::string source;
    for (int i = 0; i < 4000; ++i)
        source += " fill $ee,32\n";
    dir.write("p.asm", source);
    ASSERT_EQ(symlink("/dev/full", dir.file("p.s19").c_str()), 0);
    harness::run_result r =
        harness::run(harness::program("asm-a"), {"p.asm", "-", "nol"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out.find("Error writing object file\n"), r.out.size() - 26) << r.out;
    EXPECT_EQ(r.out.find("Number of errors"), std::string::npos);
}

} // namespace
