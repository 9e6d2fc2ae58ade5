// The object file appears whole or not at all: a run that fails changes
// nothing at the object's name, a link there is replaced rather than
// followed, and concurrent or interrupted runs never leave a mixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <tuple>

#include "e2e.h"
#include "expect.h"
#include "harness.h"
#include "host.h"
#include "live_run.h"
#include "stops.h"

namespace {

using expect::assembling;
using expect::counts;
using expect::error;
using srecord::run_of;
using srecord::s1;
using srecord::s9;

// An object left by an earlier run, which a failed run must leave exactly as
// it was.
const std::string earlier_object = "S9030000FC\r\n";

// A run of asm-a on p.asm, with the object of an earlier run.
e2e::job with_earlier_object(const std::vector<std::string> &args, const std::string &source) {
    return {.args = args, .extra = {{"p.asm", source}}, .earlier = {{"p.s19", earlier_object}}};
}

// The folder after a run that failed: p.asm and the earlier object, as it was.
void expect_only_source_and_earlier_object(const harness::scratch_dir &dir, const e2e::job &j) {
    e2e::outcome left = e2e::contents(dir, j);
    EXPECT_EQ(left.entries(), (std::vector<std::string>{"p.asm", "p.s19"}));
    EXPECT_TRUE(left.keeps_earlier("p.s19")) << "p.s19 was touched";
    EXPECT_EQ(left.file("p.s19"), earlier_object);
}

const std::string unknown_option_text = "\nUnrecognized option on command line\n"
                                        "Valid options are:\n"
                                        "      nol  c  noc  s  nocre  gnu  noskip  prec  precwarn\n"
                                        "      noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE\n"
                                        "      o=FILE  sym=FILE  noi=FILE  map=FILE\n\n\n";

struct failing_run {
    const char *name;
    e2e::job run; // the whole command line in args
    int status;
    std::string out; // exact standard output
};

void PrintTo(const failing_run &c, std::ostream *os) {
    *os << c.name;
}

class FailedRun : public testing::TestWithParam<failing_run> {};

// Whatever failed, standard error stays empty (no stale system error) and
// the folder holds what was there before the run, unchanged.
TEST_P(FailedRun, ChangesNothingAtTheObjectsName) {
    const failing_run &c = GetParam();
    std::vector<std::string> before;
    for (const std::vector<e2e::file> *group : {&c.run.extra, &c.run.earlier})
        for (const e2e::file &f : *group)
            before.push_back(f.path);
    std::sort(before.begin(), before.end());
    e2e::outcome r = e2e::run(c.run);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.entries(), before);
    for (const e2e::file &f : c.run.earlier) {
        EXPECT_TRUE(r.keeps_earlier(f.path)) << f.path << " was touched";
        EXPECT_EQ(r.file(f.path), earlier_object);
    }
}

const std::string pass_one_error = " frob\n";
// Pass 1 takes the unknown name for a forward reference; only pass 2 knows.
const std::string pass_two_error = " jmp nowhere\n";

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedRun,
    testing::Values(
        failing_run{.name = "ErrorInPassOne",
                    .run = {.args = {"p.asm", "-", "nol"}, .extra = {{"p.asm", pass_one_error}}},
                    .status = 1,
                    .out = error("p.asm", 1, "Unrecognized Mnemonic") + counts(1, 0)},
        failing_run{.name = "ErrorInPassOneKeepsEarlierObject",
                    .run = with_earlier_object({"p.asm", "-", "nol"}, pass_one_error),
                    .status = 1,
                    .out = error("p.asm", 1, "Unrecognized Mnemonic") + counts(1, 0)},
        failing_run{
            .name = "ErrorInPassTwo",
            .run = {.args = {"p.asm", "-", "nol", "nocre"}, .extra = {{"p.asm", pass_two_error}}},
            .status = 1,
            .out = assembling("p.asm") + error("p.asm", 1, "symbol Undefined on pass 2") +
                   counts(1, 0)},
        failing_run{.name = "ErrorInPassTwoKeepsEarlierObject",
                    .run = with_earlier_object({"p.asm", "-", "nol", "nocre"}, pass_two_error),
                    .status = 1,
                    .out = assembling("p.asm") + error("p.asm", 1, "symbol Undefined on pass 2") +
                           counts(1, 0)},
        failing_run{.name = "FatalStopKeepsEarlierObject",
                    .run = with_earlier_object({"p.asm", "-", "bogus"}, " nop\n"),
                    .status = 255,
                    .out = unknown_option_text},
        // The object's name would be "-x.s19".
        failing_run{
            .name = "LoneOptionWordCreatesNothing",
            .run = {.args = {"-x"}},
            .status = 1,
            .out = "Usage:  " + harness::program("asm-a") + " [files] [- options]\n        " +
                   harness::program("asm-a") + " --lsp\nExample:  " + harness::program("asm-a") +
                   " FILE1.ASM FILE2.ASM - nocre nol\n"
                   "Valid options are:  nol  c  noc  s  nocre  gnu  noskip  prec  precwarn\n"
                   "                    noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE\n"
                   "                    o=FILE  sym=FILE  noi=FILE  map=FILE\n\n"},
        failing_run{.name = "MissingSourceAmongSeveral",
                    .run = with_earlier_object({"p.asm", "gone.asm", "-", "nol"}, " nop\n"),
                    .status = 1,
                    .out = "as: can't open gone.asm\n" + counts(1, 0)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ObjectOutput, LinkAtItsNameIsReplacedNotFollowed) {
    e2e::job j{.args = {"p.asm", "-", "nol"},
               .extra = {{"p.asm", " nop\n"}, {"elsewhere", "precious\n"}},
               .links = {{"p.s19", "elsewhere"}}};
    if (const char *why = e2e::cannot_set_up(j)) GTEST_SKIP() << why;
    e2e::outcome r = e2e::run(j);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.file("elsewhere"), "precious\n");
    EXPECT_EQ(r.links.count("p.s19"), 0u);
    ASSERT_TRUE(r.has("p.s19"));
    EXPECT_EQ(r.file("p.s19"), s1(0, {0x01}) + s9());
}

TEST(ObjectOutput, NewFileGetsTheUsualPermissions) {
    SKIP_WITHOUT(host::need::permission_bits);
    int mask = host::current_file_mask();
    e2e::outcome r = e2e::run({.args = {"p.asm", "-", "nol"}, .extra = {{"p.asm", " nop\n"}}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.permissions["p.s19"], 0666 & ~mask);
    EXPECT_EQ(r.entries(), (std::vector<std::string>{"p.asm", "p.s19"}));
}

// The object's name is one of the sources, by a hard or a symbolic link: the
// run refuses it and touches nothing.
void expect_refused_when_linked(const std::vector<e2e::link> &symlinks,
                                const std::vector<e2e::link> &hard_links) {
    e2e::job j{.args = {"p.asm", "lib.asm", "-", "nol"},
               .extra = {{"p.asm", " nop\n"}, {"lib.asm", " swi\n"}},
               .links = symlinks,
               .hard_links = hard_links};
    if (const char *why = e2e::cannot_set_up(j)) GTEST_SKIP() << why;
    e2e::outcome r = e2e::run(j);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Can't create object file\n");
    EXPECT_EQ(r.err, "fatal:  perror: File exists\n");
    EXPECT_EQ(r.file("lib.asm"), " swi\n");
    EXPECT_EQ(r.entries(), (std::vector<std::string>{"lib.asm", "p.asm", "p.s19"}));
}

TEST(ObjectOutput, NameThatIsASourceByAHardLinkIsRefused) {
    expect_refused_when_linked({}, {{"p.s19", "lib.asm"}});
}

TEST(ObjectOutput, NameThatIsASourceByASymbolicLinkIsRefused) {
    expect_refused_when_linked({{"p.s19", "lib.asm"}}, {});
}

// A folder no file can be created in, even by the superuser.
TEST(ObjectOutput, FolderThatCannotBeWrittenIsRefused) {
    SKIP_WITHOUT(host::need::proc_files);
    e2e::outcome r = e2e::run({.args = {"/proc/self/status", "-", "nol"}});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Can't create object file\n");
    EXPECT_EQ(r.err.rfind("fatal:  perror: ", 0), 0u) << r.err;
    EXPECT_EQ(r.entries(), std::vector<std::string>{});
}

// Another program holds the object open, as an emulator may hold the file
// it loaded: where a rename cannot replace it, the run stops as at any
// failed rename and the earlier object stays as it was.
TEST(ObjectOutput, ObjectHeldOpenElsewhereStopsTheRun) {
    if (host::has(host::need::replacing_open_files))
        GTEST_SKIP() << "a rename replaces a file that is open, on this system";
    const e2e::job j = with_earlier_object({"p.asm", "-", "nol"}, " nop\n");
    harness::scratch_dir dir;
    e2e::set_up(dir, j);
    harness::run_result r;
    {
        host::held_file held(dir.file("p.s19"));
        ASSERT_TRUE(held.is_open());
        r = harness::run(harness::program("asm-a"), j.args, dir.path());
    }
    EXPECT_EQ(r.status, 255);
    // The rename is the run's last step, after the counts.
    EXPECT_EQ(r.out, assembling("p.asm") + expect::form_feed + counts(0, 0) +
                         "Error writing object file\n");
    EXPECT_EQ(r.err, "fatal:  perror: Permission denied\n");
    expect_only_source_and_earlier_object(dir, j);
}

// A racing run writes its object or, where a rename cannot replace an open
// file, fails at the rename when the other run has the object open for a
// moment, as it does to check that it is none of its sources. The run then
// stops as at any failed rename.
void expect_written_or_refused(const harness::run_result &r, const std::string &source) {
    if (!host::has(host::need::replacing_open_files) && r.status == 255) {
        EXPECT_EQ(r.out, assembling(source) + expect::form_feed + counts(0, 0) +
                             "Error writing object file\n");
        EXPECT_EQ(r.err, "fatal:  perror: Permission denied\n");
        return;
    }
    ASSERT_EQ(r.status, 0) << r.out << r.err;
}

// Two runs whose objects share one name (p.asm and p.src both give p.s19):
// the object is always the whole output of one of them.
TEST(ObjectOutput, RacingRunsLeaveOneWholeObject) {
    harness::scratch_dir dir;
    std::string nops, swis;
    for (int i = 0; i < 3000; ++i)
        nops += " nop\n";
    for (int i = 0; i < 1000; ++i)
        swis += " swi\n";
    dir.write("p.asm", nops);
    dir.write("p.src", swis);
    const std::string from_asm = run_of(0, expect::repeat(0x01, 3000)) + s9();
    const std::string from_src = run_of(0, expect::repeat(0x3F, 1000)) + s9();
    for (int round = 0; round < 20; ++round) {
        harness::run_result a, b;
        std::thread first([&] {
            a = harness::run(harness::program("asm-a"), {"p.asm", "-", "nol"}, dir.path());
        });
        std::thread second([&] {
            b = harness::run(harness::program("asm-a"), {"p.src", "-", "nol"}, dir.path());
        });
        first.join();
        second.join();
        ASSERT_NO_FATAL_FAILURE(expect_written_or_refused(a, "p.asm"));
        ASSERT_NO_FATAL_FAILURE(expect_written_or_refused(b, "p.src"));
        std::string object = dir.read("p.s19");
        ASSERT_TRUE(object == from_asm || object == from_src) << "round " << round;
        ASSERT_EQ(dir.entries(), (std::vector<std::string>{"p.asm", "p.s19", "p.src"}));
    }
}

// Where a run is held on its output pipe, which the test does not drain, when
// the signal comes: each source prints far more than the pipe and the
// program's buffer hold in that phase, and nothing before it.
enum class phase { pass_one, pass_two, tables, before_the_commit };

struct held_run {
    phase where;
    std::vector<std::string> args;
    std::string source;
};

std::vector<held_run> held_runs() {
    // 16 characters: pass 1 warns "Label too long" at each, 270 kB in all.
    std::string long_labels;
    char label[32];
    for (int i = 0; i < 6000; ++i) {
        std::snprintf(label, sizeof label, "a%05d_bcdefghij", i);
        long_labels += std::string(label) + " nop\n";
    }
    // A listing of about 900 kB.
    std::string nops;
    for (int i = 0; i < 20000; ++i)
        nops += " nop\n";
    // 10000 symbols: a table of 220 kB after a pass that prints nothing.
    std::string labels;
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(label, sizeof label, "l%05d", i);
        labels += std::string(label) + " nop\n";
    }
    // About 100 kB (1150 listing lines of 86 bytes): the program's first
    // 64 kB fill the pipe, the rest waits in its buffer for the last write,
    // which comes after everything else, the tables and the counts included,
    // but before the commit.
    std::string comments;
    for (int i = 0; i < 1150; ++i)
        comments += "* fifty bytes of comment, which the listing shows\n";
    return {
        {phase::pass_one, {"p.asm", "-", "nol"}, long_labels},
        {phase::pass_two, {"p.asm"}, nops},
        {phase::tables, {"p.asm", "-", "nol", "s"}, labels},
        {phase::before_the_commit, {"p.asm", "-", "nocre"}, comments},
    };
}

class SignalDuringRun : public testing::TestWithParam<std::tuple<phase, stops::stop>> {};

// The signal, sent twice as timeout sends it (to the program, then to its
// group), removes the temporary and ends the run as the signal's own
// default would; the earlier object stays as it was.
TEST_P(SignalDuringRun, LeavesNoTemporaryAndTheEarlierObject) {
    auto [where, how] = GetParam();
    if (const char *why = stops::cannot_send(how)) GTEST_SKIP() << why;
    held_run held;
    for (const held_run &r : held_runs())
        if (r.where == where) held = r;
    const e2e::job j = with_earlier_object(held.args, held.source);
    harness::scratch_dir dir;
    e2e::set_up(dir, j);
    live::run run(harness::program("asm-a"), j.args, dir.path());
    ASSERT_TRUE(live::wait_until([&] { return run.output_started(); }));
    ASSERT_EQ(dir.entries().size(), 3u) << "the temporary should exist while the run is held";
    run.stop(how);
    run.stop(how);
    EXPECT_EQ(run.finish(), live::run::stopped_status(how));
    expect_only_source_and_earlier_object(dir, j);
}

std::string phase_name(phase where) {
    switch (where) {
    case phase::pass_one: return "PassOne";
    case phase::pass_two: return "PassTwo";
    case phase::tables: return "Tables";
    case phase::before_the_commit: return "BeforeTheCommit";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringRun,
                         testing::Combine(testing::Values(phase::pass_one, phase::pass_two,
                                                          phase::tables, phase::before_the_commit),
                                          testing::ValuesIn(stops::caught)),
                         [](const auto &info) {
                             return phase_name(std::get<0>(info.param)) +
                                    stops::name(std::get<1>(info.param));
                         });

// The dependency file goes in place in the object's step: a run stopped
// just before it, with both temporaries written, leaves neither file new.
TEST(SignalDuringRun, BeforeTheCommitLeavesNeitherTheObjectNorTheDependencyFileNew) {
    const stops::stop how = stops::stop::termination;
    if (const char *why = stops::cannot_send(how)) GTEST_SKIP() << why;
    const std::string earlier_rules = "p.s19: p.asm old.inc\n\nold.inc:\n";
    held_run held;
    for (const held_run &r : held_runs())
        if (r.where == phase::before_the_commit) held = r;
    held.args.push_back("dep=p.d");
    e2e::job j = with_earlier_object(held.args, held.source);
    j.earlier.push_back({"p.d", earlier_rules});
    harness::scratch_dir dir;
    e2e::set_up(dir, j);
    live::run run(harness::program("asm-a"), j.args, dir.path());
    // The object's temporary and the dependency file's beside the three files.
    ASSERT_TRUE(live::wait_until([&] { return dir.entries().size() == 5; }))
        << "both temporaries should exist while the run is held: "
        << testing::PrintToString(dir.entries());
    run.stop(how);
    run.stop(how);
    EXPECT_EQ(run.finish(), live::run::stopped_status(how));
    e2e::outcome left = e2e::contents(dir, j);
    EXPECT_EQ(left.entries(), (std::vector<std::string>{"p.asm", "p.d", "p.s19"}));
    EXPECT_EQ(left.file("p.s19"), earlier_object);
    EXPECT_TRUE(left.keeps_earlier("p.s19"));
    EXPECT_EQ(left.file("p.d"), earlier_rules);
    EXPECT_TRUE(left.keeps_earlier("p.d"));
}

// The symbol, NoICE and map files go in place in that step too: a run
// stopped just before it, with all five temporaries written, leaves every
// earlier output as it was.
TEST(SignalDuringRun, BeforeTheCommitLeavesNoOutputNew) {
    const stops::stop how = stops::stop::termination;
    if (const char *why = stops::cannot_send(how)) GTEST_SKIP() << why;
    held_run held;
    for (const held_run &r : held_runs())
        if (r.where == phase::before_the_commit) held = r;
    const std::vector<std::string> outputs = {"p.d", "p.map", "p.noi", "p.sym"};
    held.args.insert(held.args.end(), {"dep=p.d", "sym=p.sym", "noi=p.noi", "map=p.map"});
    e2e::job j = with_earlier_object(held.args, held.source);
    for (const std::string &name : outputs)
        j.earlier.push_back({name, "earlier " + name + "\n"});
    harness::scratch_dir dir;
    e2e::set_up(dir, j);
    live::run run(harness::program("asm-a"), j.args, dir.path());
    // Five temporaries beside the source and the five earlier outputs.
    ASSERT_TRUE(live::wait_until([&] { return dir.entries().size() == 11; }))
        << "every temporary should exist while the run is held: "
        << testing::PrintToString(dir.entries());
    run.stop(how);
    run.stop(how);
    EXPECT_EQ(run.finish(), live::run::stopped_status(how));
    e2e::outcome left = e2e::contents(dir, j);
    EXPECT_EQ(left.entries(),
              (std::vector<std::string>{"p.asm", "p.d", "p.map", "p.noi", "p.s19", "p.sym"}));
    EXPECT_EQ(left.file("p.s19"), earlier_object);
    EXPECT_TRUE(left.keeps_earlier("p.s19"));
    for (const std::string &name : outputs) {
        EXPECT_EQ(left.file(name), "earlier " + name + "\n");
        EXPECT_TRUE(left.keeps_earlier(name)) << name;
    }
}

// What no program can catch, SIGKILL or a power cut, leaves the temporary:
// the next run of any of the three programs in that folder removes it, but
// never the temporary of a run that is still going on.
class LeftoverTemporary : public testing::TestWithParam<const char *> {};

TEST_P(LeftoverTemporary, IsRemovedByTheNextRunButALiveOneStays) {
    if (const char *why = stops::cannot_send(stops::stop::kill)) GTEST_SKIP() << why;
    std::string nops;
    for (int i = 0; i < 20000; ++i)
        nops += " nop\n";
    const std::string records = "S1051000ABCD72\r\nS9030000FC\r\n";
    harness::scratch_dir dir;
    e2e::set_up(dir, {.extra = {{"killed.asm", nops}, {"live.asm", nops}, {"next.s19", records}},
                      .earlier = {{"killed.s19", earlier_object}}});
    live::run live(harness::program("asm-a"), {"live.asm"}, dir.path());
    ASSERT_TRUE(live::wait_until([&] { return live.output_started(); }));
    std::vector<std::string> with_live = dir.entries();
    ASSERT_EQ(with_live.size(), 5u);
    {
        // Its own start leaves the live run's temporary alone.
        live::run killed(harness::program("asm-a"), {"killed.asm"}, dir.path());
        ASSERT_TRUE(live::wait_until([&] { return killed.output_started(); }));
        killed.stop(stops::stop::kill);
        EXPECT_EQ(killed.finish(), live::run::stopped_status(stops::stop::kill));
    }
    ASSERT_EQ(dir.entries().size(), 6u) << "SIGKILL should have left a temporary";
    const std::string program = GetParam();
    std::vector<std::string> args = {program == "srec-bin" ? "next.s19" : "next.asm"};
    if (program != "srec-bin") dir.write("next.asm", " nop\n");
    harness::run_result next = harness::run(harness::program(program), args, dir.path());
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    std::vector<std::string> left = dir.entries();
    std::vector<std::string> hidden;
    for (const std::string &name : left)
        if (name[0] == '.') hidden.push_back(name);
    ASSERT_EQ(hidden.size(), 1u) << "the leftover should be gone, the live temporary there";
    EXPECT_EQ(std::count(with_live.begin(), with_live.end(), hidden[0]), 1)
        << "the live temporary is gone";
    EXPECT_EQ(live.finish(), 0);
    EXPECT_EQ(dir.read("live.s19"), run_of(0, expect::repeat(0x01, 20000)) + s9());
    EXPECT_EQ(dir.read("killed.s19"), earlier_object);
    for (const std::string &name : dir.entries())
        EXPECT_NE(name[0], '.') << name;
}

INSTANTIATE_TEST_SUITE_P(Sweep, LeftoverTemporary, testing::Values("asm-a", "srec-bin"),
                         [](const auto &info) {
                             return std::string(info.param) == "asm-a" ? "AsmA" : "SrecBin";
                         });

TEST(ObjectOutput, WriteFailureLeavesNothing) {
    SKIP_WITHOUT(host::need::file_size_limit);
    std::string program;
    for (int i = 0; i < 500; ++i)
        program += " nop\n";
    const e2e::job j = with_earlier_object({"p.asm", "-", "nol"}, program);
    harness::scratch_dir dir;
    e2e::set_up(dir, j);
    live::options limited;
    limited.file_size_limit = 1000; // the object takes about 1200 bytes
    live::run run(harness::program("asm-a"), j.args, dir.path(), limited);
    EXPECT_EQ(run.finish(), 255);
    EXPECT_EQ(run.out(), assembling("p.asm") + "Error writing object file\n");
    EXPECT_EQ(run.err(), "fatal:  perror: File too large\n");
    expect_only_source_and_earlier_object(dir, j);
}

} // namespace
