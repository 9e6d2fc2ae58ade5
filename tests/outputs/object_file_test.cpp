// The object file appears whole or not at all: a run that fails changes
// nothing at the object's name, a link there is replaced rather than
// followed, and concurrent or interrupted runs never leave a mixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "expect.h"
#include "harness.h"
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

void plant_earlier_object(const harness::scratch_dir &dir, const std::string &name) {
    dir.write_earlier(name, earlier_object);
}

void expect_earlier_object(const harness::scratch_dir &dir, const std::string &name) {
    EXPECT_TRUE(dir.keeps_earlier_date(name)) << name << " was touched";
    EXPECT_EQ(dir.read(name), earlier_object);
}

const std::string unknown_option_text = "\nUnrecognized option on command line\n"
                                        "Valid options are:\n"
                                        "      nol  c  noc  s  nocre  gnu\n\n\n";

struct failing_run {
    const char *name;
    std::vector<std::pair<std::string, std::string>> files; // written first
    bool with_earlier_object;                               // p.s19 from an earlier run
    std::vector<std::string> args;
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
    harness::scratch_dir dir;
    std::vector<std::string> before;
    for (const auto &[name, bytes] : c.files) {
        dir.write(name, bytes);
        before.push_back(name);
    }
    if (c.with_earlier_object) {
        plant_earlier_object(dir, "p.s19");
        before.push_back("p.s19");
    }
    std::sort(before.begin(), before.end());
    harness::run_result r = harness::run(harness::program("asm-a"), c.args, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.entries(), before);
    if (c.with_earlier_object) expect_earlier_object(dir, "p.s19");
}

const std::string pass_one_error = " frob\n";
// Pass 1 takes the unknown name for a forward reference; only pass 2 knows.
const std::string pass_two_error = " jmp nowhere\n";

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedRun,
    testing::Values(
        failing_run{"ErrorInPassOne",
                    {{"p.asm", pass_one_error}},
                    false,
                    {"p.asm", "-", "nol"},
                    1,
                    error("p.asm", 1, "Unrecognized Mnemonic") + counts(1, 0)},
        failing_run{"ErrorInPassOneKeepsEarlierObject",
                    {{"p.asm", pass_one_error}},
                    true,
                    {"p.asm", "-", "nol"},
                    1,
                    error("p.asm", 1, "Unrecognized Mnemonic") + counts(1, 0)},
        failing_run{"ErrorInPassTwo",
                    {{"p.asm", pass_two_error}},
                    false,
                    {"p.asm", "-", "nol", "nocre"},
                    1,
                    assembling("p.asm") + error("p.asm", 1, "symbol Undefined on pass 2") +
                        counts(1, 0)},
        failing_run{"ErrorInPassTwoKeepsEarlierObject",
                    {{"p.asm", pass_two_error}},
                    true,
                    {"p.asm", "-", "nol", "nocre"},
                    1,
                    assembling("p.asm") + error("p.asm", 1, "symbol Undefined on pass 2") +
                        counts(1, 0)},
        failing_run{"FatalStopKeepsEarlierObject",
                    {{"p.asm", " nop\n"}},
                    true,
                    {"p.asm", "-", "bogus"},
                    255,
                    unknown_option_text},
        // The object's name would be "-x.s19".
        failing_run{"LoneOptionWordCreatesNothing", {}, false, {"-x"}, 255, unknown_option_text},
        failing_run{"MissingSourceAmongSeveral",
                    {{"p.asm", " nop\n"}},
                    true,
                    {"p.asm", "gone.asm", "-", "nol"},
                    1,
                    "as: can't open gone.asm\n" + counts(1, 0)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ObjectOutput, LinkAtItsNameIsReplacedNotFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links cannot be made under Wine (and on Windows only with a "
                    "privilege)";
#else
    harness::scratch_dir dir;
    dir.write("p.asm", " nop\n");
    dir.write("elsewhere", "precious\n");
    ASSERT_EQ(symlink("elsewhere", dir.file("p.s19").c_str()), 0);
    harness::run_result r =
        harness::run(harness::program("asm-a"), {"p.asm", "-", "nol"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("elsewhere"), "precious\n");
    struct stat info;
    ASSERT_EQ(lstat(dir.file("p.s19").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(dir.read("p.s19"), s1(0, {0x01}) + s9());
#endif
}

TEST(ObjectOutput, NewFileGetsTheUsualPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no permission bits";
#else
    harness::scratch_dir dir;
    dir.write("p.asm", " nop\n");
    mode_t mask = umask(0);
    umask(mask);
    harness::run_result r =
        harness::run(harness::program("asm-a"), {"p.asm", "-", "nol"}, dir.path());
    EXPECT_EQ(r.status, 0);
    struct stat info;
    ASSERT_EQ(stat(dir.file("p.s19").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.asm", "p.s19"}));
#endif
}

// The object's name is one of the sources, by a hard or a symbolic link: the
// run refuses it and touches nothing.
void expect_refused_when_linked(bool hard) {
    harness::scratch_dir dir;
    dir.write("p.asm", " nop\n");
    dir.write("lib.asm", " swi\n");
    if (hard) {
        std::filesystem::create_hard_link(harness::fs_path(dir.file("lib.asm")),
                                          harness::fs_path(dir.file("p.s19")));
    } else {
#ifndef _WIN32
        ASSERT_EQ(symlink("lib.asm", dir.file("p.s19").c_str()), 0);
#endif
    }
    harness::run_result r =
        harness::run(harness::program("asm-a"), {"p.asm", "lib.asm", "-", "nol"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Can't create object file\n");
    EXPECT_EQ(r.err, "fatal:  perror: File exists\n");
    EXPECT_EQ(dir.read("lib.asm"), " swi\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"lib.asm", "p.asm", "p.s19"}));
}

TEST(ObjectOutput, NameThatIsASourceByAHardLinkIsRefused) {
    expect_refused_when_linked(true);
}

TEST(ObjectOutput, NameThatIsASourceByASymbolicLinkIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links cannot be made under Wine (and on Windows only with a "
                    "privilege)";
#else
    expect_refused_when_linked(false);
#endif
}

// A folder no file can be created in, even by the superuser.
TEST(ObjectOutput, FolderThatCannotBeWrittenIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "the folder is /proc/self, which Windows lacks";
#else
    harness::scratch_dir dir;
    harness::run_result r =
        harness::run(harness::program("asm-a"), {"/proc/self/status", "-", "nol"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Can't create object file\n");
    EXPECT_EQ(r.err.rfind("fatal:  perror: ", 0), 0u) << r.err;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
#endif
}

// Another program holds the object open, as an emulator may hold the file
// it loaded: on Windows a rename cannot replace it, so the run stops as at
// any failed rename and the earlier object stays as it was.
TEST(ObjectOutput, ObjectHeldOpenElsewhereStopsTheRun) {
#ifndef _WIN32
    GTEST_SKIP() << "a rename replaces a file that is open, on POSIX systems";
#else
    harness::scratch_dir dir;
    dir.write("p.asm", " nop\n");
    plant_earlier_object(dir, "p.s19");
    HANDLE held =
        CreateFileW(harness::fs_path(dir.file("p.s19")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    harness::run_result r =
        harness::run(harness::program("asm-a"), {"p.asm", "-", "nol"}, dir.path());
    CloseHandle(held);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, assembling("p.asm") + "Error writing object file\n");
    EXPECT_EQ(r.err, "fatal:  perror: Permission denied\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.asm", "p.s19"}));
    expect_earlier_object(dir, "p.s19");
#endif
}

// A racing run writes its object or, on Windows only, fails at the rename
// when the other run has the object open for a moment, as it does to check
// that it is none of its sources: a rename cannot replace an open file there.
// The run then stops as at any failed rename.
void expect_written_or_refused(const harness::run_result &r, const std::string &source) {
#ifdef _WIN32
    if (r.status == 255) {
        EXPECT_EQ(r.out, assembling(source) + "Error writing object file\n");
        EXPECT_EQ(r.err, "fatal:  perror: Permission denied\n");
        return;
    }
#else
    (void)source;
#endif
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

// A listing of about 900 kB into a pipe nobody reads holds the run in pass 2,
// its object half written; the signal must remove it and end the run as the
// signal's own default would.
class SignalDuringRun : public testing::TestWithParam<stops::stop> {};

TEST_P(SignalDuringRun, LeavesNoTemporaryAndTheEarlierObject) {
#ifdef _WIN32
    GTEST_SKIP() << stops::why_not_on_windows(GetParam());
#else
    std::string program;
    for (int i = 0; i < 20000; ++i)
        program += " nop\n";
    int signal_number = stops::signal_number(GetParam());
    harness::scratch_dir dir;
    dir.write("p.asm", program);
    plant_earlier_object(dir, "p.s19");
    live::run run(harness::program("asm-a"), {"p.asm"}, dir.path());
    ASSERT_TRUE(live::wait_until([&] { return run.output_started(); }));
    ASSERT_EQ(dir.entries().size(), 3u) << "the temporary should exist while the run is held";
    kill(run.pid(), signal_number);
    EXPECT_EQ(run.finish(), 256 + signal_number);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.asm", "p.s19"}));
    expect_earlier_object(dir, "p.s19");
#endif
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringRun, testing::ValuesIn(stops::all),
                         [](const auto &info) { return stops::name(info.param); });

TEST(ObjectOutput, WriteFailureLeavesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "writes are made to fail with a file size limit, which Windows lacks";
#else
    harness::scratch_dir dir;
    std::string program;
    for (int i = 0; i < 500; ++i)
        program += " nop\n";
    dir.write("p.asm", program);
    plant_earlier_object(dir, "p.s19");
    live::options limited;
    limited.file_size_limit = 1000; // the object takes about 1200 bytes
    live::run run(harness::program("asm-a"), {"p.asm", "-", "nol"}, dir.path(), limited);
    EXPECT_EQ(run.finish(), 255);
    EXPECT_EQ(run.out(), assembling("p.asm") + "Error writing object file\n");
    EXPECT_EQ(run.err(), "fatal:  perror: File too large\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.asm", "p.s19"}));
    expect_earlier_object(dir, "p.s19");
#endif
}

} // namespace
