// The option word "gnu": every diagnostic once, in the GNU form on standard
// error, from the last pass that ran; standard output keeps the listing, the
// tables and the counts.
#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"
#include "harness.h"

namespace {

using expect::assembling;
using expect::counts;
using expect::list;

struct gnu_case {
    const char *name;
    e2e::job run; // the whole command line in args
    // In these cases it equals the number of errors counted, and is 255 after a fatal stop.
    int status;
    std::string out;
    std::string err;
};

// GoogleTest finds this through the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const gnu_case &c, std::ostream *os) {
    *os << c.name;
}

class GnuForm : public testing::TestWithParam<gnu_case> {};

TEST_P(GnuForm, WritesEachDiagnosticOnceOnStandardError) {
    const gnu_case &c = GetParam();
    if (const char *why = e2e::cannot_set_up(c.run)) GTEST_SKIP() << why;
    e2e::outcome r = e2e::run(c.run);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(harness::lines(r.err), harness::lines(c.err));
    EXPECT_EQ(harness::lines(r.out), harness::lines(c.out));
}

// Pass 1 fails: its diagnostics are written, line numbers within each file.
const std::string failing_first = " frob\n ldaa 5,y\n";
const std::string failing_second = "* second\n nop\n zork\n";
const std::string failing_err = "p.asm:1: error: Unrecognized Mnemonic\n"
                                "p.asm:2: warning: Indexed Addressing Assumed\n"
                                "sub/q.asm:3: error: Unrecognized Mnemonic\n";

// Pass 1 succeeds: its provisional warning (later-300 is -300 while later is
// unknown) is never written; pass 2's warning and note are, with the listing
// on or off, and counted.
const std::string passing = " ldaa later-300,x\n"
                            " ldaa 5,y\n"
                            "later equ 300\n"
                            " bsz 65\n";
// The note is written but raises neither total: the expected counts stay at 0 errors and 1
// warning.
const std::string passing_err = "p.asm:2: warning: Indexed Addressing Assumed\n"
                                "p.asm:4: note: Many bytes; listing abbreviated\n";

// Two instructions of two bytes put bsz at address 4, and later-300 comes to 0, hence the operand
// 0x00. The equ line shows its value, 300 = 0x12C, where the others show an address.
std::string passing_listing() {
    std::string bsz = list(4, 4, expect::repeat(0, 65), " bsz 65");
    return assembling("p.asm") + list(1, 0, {0xA6, 0x00}, " ldaa later-300,x") +
           list(2, 2, {0xA6, 0x05}, " ldaa 5,y") + list(3, 0x12C, {}, "later equ 300") + bsz +
           counts(0, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, GnuForm,
    testing::Values(
        gnu_case{.name = "PassOneFails",
                 .run = {.args = {"p.asm", "sub/q.asm", "-", "gnu"},
                         .extra = {{"p.asm", failing_first}, {"sub/q.asm", failing_second}}},
                 .status = 2,
                 .out = counts(2, 1),
                 .err = failing_err},
        gnu_case{.name = "PassOneFailsWithoutListing",
                 .run = {.args = {"p.asm", "sub/q.asm", "-nol", "gnu"},
                         .extra = {{"p.asm", failing_first}, {"sub/q.asm", failing_second}}},
                 .status = 2,
                 .out = counts(2, 1),
                 .err = failing_err},
        gnu_case{.name = "PassTwoOnly",
                 .run = {.args = {"p.asm", "-gnu", "nocre"}, .extra = {{"p.asm", passing}}},
                 .status = 0,
                 .out = passing_listing(),
                 .err = passing_err},
        gnu_case{
            .name = "PassTwoOnlyWithoutListing",
            .run = {.args = {"p.asm", "-", "nol", "gnu", "nocre"}, .extra = {{"p.asm", passing}}},
            .status = 0,
            .out = assembling("p.asm") + counts(0, 1),
            .err = passing_err},
        gnu_case{.name = "MissingSource",
                 .run = {.program = "asm-b",
                         .args = {"p.asm", "gone.asm", "-", "gnu"},
                         .extra = {{"p.asm", " nop\n"}}},
                 .status = 1,
                 .out = counts(1, 0),
                 .err = "asm-b: error: can't open gone.asm: No such file or directory\n"},
        gnu_case{.name = "FolderAsASource",
                 .run = {.args = {"p.asm", "d", "-", "gnu"},
                         .extra = {{"p.asm", " nop\n"}},
                         .dirs = {"d"}},
                 .status = 1,
                 .out = counts(1, 0),
                 .err = "asm-a: error: can't open d: Is a directory\n"},
        // A link to a device: no system error, and no regular file.
        gnu_case{.name = "DeviceAsASource",
                 .run = {.args = {"p.asm", "null.asm", "-", "gnu"},
                         .extra = {{"p.asm", " nop\n"}},
                         .links = {{"null.asm", "/dev/null"}}},
                 .status = 1,
                 .out = counts(1, 0),
                 .err = "asm-a: error: can't open null.asm: not a regular file\n"},
        // Five descriptors: the three streams, the object's temporary and the
        // forward references take them all, once the shell has closed what
        // the test runner may have left open.
        gnu_case{.name = "TooManyOpenFiles",
                 .run = {.args = {"p.asm", "-", "gnu"},
                         .extra = {{"p.asm", " nop\n"}},
                         .through = {"/bin/sh", "-c",
                                     "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n 5 && "
                                     "exec \"$0\" \"$@\""}},
                 .status = 1,
                 .out = counts(1, 0),
                 .err = "asm-a: error: can't open p.asm: Too many open files\n"},
        gnu_case{.name = "FatalStopWithSystemError",
                 .run = {.args = {"p.asm", "-", "gnu"},
                         .extra = {{"p.asm", " nop\n"}},
                         .hard_links = {{"p.s19", "p.asm"}}},
                 .status = 255,
                 .out = "",
                 .err = "asm-a: fatal error: Can't create object file: File exists\n"},
        // What pass 1 held is written before the stop; reading a link to
        // this process's own memory at 0 fails.
        gnu_case{.name = "FatalStopAfterHeldDiagnostics",
                 .run = {.args = {"p.asm", "q.asm", "-", "gnu"},
                         .extra = {{"p.asm", " ldaa 5,y\n"}},
                         .links = {{"q.asm", "/proc/self/mem"}}},
                 .status = 255,
                 .out = "",
                 .err = "p.asm:1: warning: Indexed Addressing Assumed\n"
                        "asm-a: fatal error: Error reading source file: Input/output error\n"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
