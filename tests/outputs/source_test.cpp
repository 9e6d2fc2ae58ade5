// The sources: one that cannot be read is an error, never an empty file; a
// read error or a source that changes between the passes stops the run; a
// line longer than 511 characters is one line, cut, with a warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "e2e.h"
#include "expect.h"
#include "harness.h"
#include "host.h"
#include "live_run.h"

namespace {

using expect::assembling;
using expect::counts;
using expect::list;
using expect::no_address;
using expect::warning;
using srecord::s1;
using srecord::s9;

enum class source_kind { missing, directory, fifo };

struct unreadable_source {
    const char *name;
    source_kind kind;
};

void PrintTo(const unreadable_source &c, std::ostream *os) {
    *os << c.name;
}

class UnreadableSource : public testing::TestWithParam<unreadable_source> {};

// Counted as an error of pass 1, so pass 2 never runs and nothing is
// written; a FIFO with no writer must not hold the run.
TEST_P(UnreadableSource, IsAnErrorOfPassOne) {
    harness::scratch_dir dir;
    dir.write("p.asm", " nop\n");
    switch (GetParam().kind) {
    case source_kind::missing: break;
    case source_kind::directory:
        ASSERT_TRUE(std::filesystem::create_directory(harness::fs_path(dir.file("q.asm"))));
        break;
    case source_kind::fifo:
        SKIP_WITHOUT(host::need::fifos);
        ASSERT_TRUE(host::make_fifo(dir.file("q.asm")));
        break;
    }
    std::vector<std::string> before = dir.entries();
    harness::run_result r = harness::run(harness::program("asm-a"), {"p.asm", "q.asm", "-", "nol"},
                                         dir.path(), nullptr, 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "as: can't open q.asm\n" + counts(1, 0));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, UnreadableSource,
    testing::Values(unreadable_source{.name = "Missing", .kind = source_kind::missing},
                    unreadable_source{.name = "Directory", .kind = source_kind::directory},
                    unreadable_source{.name = "Fifo", .kind = source_kind::fifo}),
    [](const auto &info) { return std::string(info.param.name); });

// Reading this process's own memory at address 0 fails with EIO, though the
// file is a regular one.
TEST(Sources, ReadErrorIsFatal) {
    e2e::job j{.args = {"p.asm", "-", "nol"}, .links = {{"p.asm", "/proc/self/mem"}}};
    if (const char *why = e2e::cannot_set_up(j)) GTEST_SKIP() << why;
    SKIP_WITHOUT(host::need::proc_files);
    e2e::outcome r = e2e::run(j);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Error reading source file\n");
    EXPECT_EQ(r.err, "fatal:  perror: Input/output error\n");
    EXPECT_EQ(r.entries(), std::vector<std::string>{"p.asm"});
}

enum class change { append, truncate, replace_same_size };

std::string name_of(change how) {
    return how == change::append     ? "Append"
           : how == change::truncate ? "Truncate"
                                     : "ReplaceSameSize";
}

void PrintTo(change how, std::ostream *os) {
    *os << name_of(how);
}

class SourceChange : public testing::TestWithParam<change> {};

// Pass 1 warns about every line (labels of 16 characters), about 250 kB in
// all: until the test drains the pipe, the run is held in pass 1, with the
// source open, while the source changes.
TEST_P(SourceChange, BetweenThePassesIsFatal) {
    if (GetParam() == change::replace_same_size) {
        SKIP_WITHOUT(host::need::replacing_open_files);
    }
    std::string program;
    char label[32];
    for (int i = 0; i < 6000; ++i) {
        std::snprintf(label, sizeof label, "a%05d_bcdefghij", i); // kept: 15 characters
        program += std::string(label) + " nop\n";
    }
    harness::scratch_dir dir;
    dir.write("p.asm", program);
    live::run run(harness::program("asm-a"), {"p.asm"}, dir.path());
    ASSERT_TRUE(live::wait_until([&] { return run.output_started(); }));
    switch (GetParam()) {
    case change::append: dir.write("p.asm", program + " nop\n"); break;
    case change::truncate: dir.write("p.asm", ""); break;
    case change::replace_same_size:
        dir.write("new.asm", program);
        std::filesystem::rename(harness::fs_path(dir.file("new.asm")),
                                harness::fs_path(dir.file("p.asm")));
        break;
    }
    EXPECT_EQ(run.finish(), 255);
    const std::string tail = "Source file changed during assembly\n";
    ASSERT_GE(run.out().size(), tail.size());
    EXPECT_EQ(run.out().substr(run.out().size() - tail.size()), tail);
    EXPECT_EQ(run.out().find("Assembling"), std::string::npos);
    EXPECT_EQ(run.err(), "");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"p.asm"});
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceChange,
                         testing::Values(change::append, change::truncate,
                                         change::replace_same_size),
                         [](const auto &info) { return name_of(info.param); });

// A byte-order mark before line 1, as some editors write one: the line
// keeps its number and assembles and lists without it.
TEST(Sources, ByteOrderMarkBeforeTheFirstLineIsSkipped) {
    const std::string mark = "\xEF\xBB\xBF";
    const e2e::e2e_case cases[] = {
        {.name = "a label on line 1",
         .run = {.sources = {{"p.asm", mark + "start nop\n bra start\n"}}, .options = {"nocre"}},
         .out = assembling("p.asm") + list(1, 0, {0x01}, "start nop") +
                list(2, 1, {0x20, 0xFD}, " bra start") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x20, 0xFD}) + s9()}}},
        {.name = "a comment on line 1, the second source",
         .run = {.sources = {{"p.asm", " nop\n"}, {"q.asm", mark + "* two\n swi\n"}},
                 .options = {"nocre"}},
         .out = assembling("p.asm") + list(1, 0, {0x01}, " nop") + assembling("q.asm") +
                list(2, no_address, {}, "* two") + list(3, 1, {0x3F}, " swi") + counts(0, 0),
         // Each source ends its own record.
         .files = {{"p.s19", s1(0, {0x01}) + s1(1, {0x3F}) + s9()}}},
        {.name = "a mark and one line without a line end",
         .run = {.sources = {{"p.asm", mark + " swi"}}, .options = {"nocre"}},
         .out = assembling("p.asm") + list(1, 0, {0x3F}, " swi") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x3F}) + s9()}}},
        {.name = "a mark alone",
         .run = {.sources = {{"p.asm", mark}}, .options = {"nocre"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s9()}}},
    };
    for (const e2e::e2e_case &c : cases)
        e2e::check(c);
}

struct long_line {
    const char *name;
    std::string source;
    std::string out; // with "- nol nocre"
    std::string object;
};

// 511 characters: " nop " and 506 more.
const std::string kept = " nop " + std::string(506, 'x');

void PrintTo(const long_line &c, std::ostream *os) {
    *os << c.name;
}

class LongLine : public testing::TestWithParam<long_line> {};

TEST_P(LongLine, IsCutAndItsRestSkipped) {
    const long_line &c = GetParam();
    harness::scratch_dir dir;
    dir.write("p.asm", c.source);
    harness::run_result r =
        harness::run(harness::program("asm-a"), {"p.asm", "-", "nol", "nocre"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(dir.read("p.s19"), c.object);
}

// With the listing off, pass 1 prints the warning and pass 2 counts none.
const std::string too_long_1 = warning("p.asm", 1, "Line too long");

INSTANTIATE_TEST_SUITE_P(
    Sources, LongLine,
    testing::Values(
        long_line{.name = "ExactlyTheLimit",
                  .source = kept + "\n swi\n",
                  .out = assembling("p.asm") + counts(0, 0),
                  .object = s1(0, {0x01, 0x3F}) + s9()},
        // Once its tail became a line of its own and assembled.
        long_line{.name = "TailNeverBecomesALine",
                  .source = kept + " swi\n swi\n",
                  .out = too_long_1 + assembling("p.asm") + counts(0, 0),
                  .object = s1(0, {0x01, 0x3F}) + s9()},
        long_line{.name = "CarriageReturnsDoNotCount",
                  .source = kept + "\r\r\n swi\n",
                  .out = assembling("p.asm") + counts(0, 0),
                  .object = s1(0, {0x01, 0x3F}) + s9()},
        long_line{.name = "NulCountsTheWholePhysicalLine",
                  .source = std::string(" nop\0", 5) + std::string(600, 'y') + "\n swi\n",
                  .out = too_long_1 + assembling("p.asm") + counts(0, 0),
                  .object = s1(0, {0x01, 0x3F}) + s9()},
        long_line{.name = "CtrlZInTheSkippedPartEndsTheFile",
                  .source = kept + " swi\x1A\n swi\n",
                  .out = too_long_1 + assembling("p.asm") + counts(0, 0),
                  .object = s1(0, {0x01}) + s9()},
        long_line{.name = "NumbersCountPhysicalLines",
                  .source = " nop\n" + kept + std::string(300, 'z') + "\nverylonglabel_16 swi\n",
                  .out = warning("p.asm", 2, "Line too long") +
                         warning("p.asm", 3, "Label too long") + assembling("p.asm") + counts(0, 0),
                  .object = s1(0, {0x01, 0x01, 0x3F}) + s9()}),
    [](const auto &info) { return std::string(info.param.name); });

// The listing shows the 511 characters kept, and pass 2 repeats the warning.
TEST(LongLineListing, ShowsTheKeptCharacters) {
    harness::scratch_dir dir;
    dir.write("p.asm", kept + " swi\n nop\n");
    harness::run_result r =
        harness::run(harness::program("asm-a"), {"p.asm", "-", "nocre"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, too_long_1 + assembling("p.asm") + too_long_1 + list(1, 0, {0x01}, kept) +
                         list(2, 1, {0x01}, " nop") + counts(0, 1));
}

} // namespace
