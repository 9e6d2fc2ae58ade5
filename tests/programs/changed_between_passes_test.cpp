// A source or included file edited while pass 1 reads it, in place, to the
// same size and then dated back to its time: pass 2 must not assemble text
// that pass 1 never read. The change time, which no one can set back, and
// the hash of its bytes tell it.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "e2e.h"
#include "harness.h"
#include "live_run.h"

namespace {

struct edited_file {
    const char *name;
    std::string main_source; // "" when the edited file is itself the named source
};

void PrintTo(const edited_file &c, std::ostream *os) {
    *os << c.name;
}

class SameSizeSameTime : public testing::TestWithParam<edited_file> {};

// Pass 1 warns about every line (labels of 16 characters), about 250 kB in
// all: until the test drains the pipe, the run is held in pass 1.
TEST_P(SameSizeSameTime, EditIsFatal) {
    std::string program;
    char label[32];
    for (int i = 0; i < 6000; ++i) {
        std::snprintf(label, sizeof label, "a%05d_bcdefghij", i);
        program += std::string(label) + " nop\n";
    }
    const edited_file &c = GetParam();
    const std::string edited = c.main_source.empty() ? "p.asm" : "p.inc";
    e2e::job files = {.extra = {{edited, program}}};
    if (!c.main_source.empty()) files.extra.push_back({"p.asm", c.main_source});
    harness::scratch_dir dir;
    e2e::set_up(dir, files);
    const std::int64_t seconds = 1'500'000'000;
    ASSERT_TRUE(harness::set_modified(dir.file(edited), seconds));
    live::run run(harness::program("asm-a"), {"p.asm", "-", "nol"}, dir.path());
    ASSERT_TRUE(live::wait_until([&] { return run.output_started(); }));
    // The first line, which pass 1 has read by now: only the hash of the
    // bytes tells where the system keeps no change time.
    std::string changed = program;
    changed.replace(program.find("nop"), 3, "swi");
    dir.write(edited, changed);
    ASSERT_TRUE(harness::set_modified(dir.file(edited), seconds));
    EXPECT_EQ(run.finish(), 255);
    const std::string tail = "Source file changed during assembly\n";
    ASSERT_GE(run.out().size(), tail.size());
    EXPECT_EQ(run.out().substr(run.out().size() - tail.size()), tail);
    EXPECT_EQ(dir.exists("p.s19"), false);
}

INSTANTIATE_TEST_SUITE_P(Sources, SameSizeSameTime,
                         testing::Values(edited_file{.name = "NamedSource", .main_source = ""},
                                         edited_file{.name = "IncludedFile",
                                                     .main_source = " include p.inc\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
