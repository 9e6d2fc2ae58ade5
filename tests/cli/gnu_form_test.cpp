// The option word "gnu": every diagnostic once, in the GNU form on standard
// error, from the last pass that ran; standard output keeps the listing, the
// tables and the counts.
#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "expect.h"
#include "harness.h"

namespace {

using expect::assembling;
using expect::counts;
using expect::list;

// Runs the assemblers on small sources with the option word gnu and compares the exit status,
// standard error and standard output with fixed text. A gnu_case holds the files to lay out, the
// arguments and the three expected results; the single parameterised test fills a scratch folder,
// runs the program in it and compares. The cases cover runs that end after pass 1, runs that
// complete pass 2, a source that can't be opened, and fatal stops. Files are made in the order
// listed, because a second name needs its first file to exist.
struct gnu_case {
    const char *name;
    const char *program;
    // A file's bytes, or "->target" for a symbolic link, "=>file" for a
    // second name of a file written before.
    std::vector<std::pair<std::string, std::string>> files;
    // The dash that opens the options may stand alone or be joined to the first word, as in
    // "-nol"; the cases use both.
    std::vector<std::string> args;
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
    harness::scratch_dir dir;
    for (const auto &[name, bytes] : c.files) {
        // The folder made is always sub, so a case can use no other. Creating it again when it
        // exists is not an error.
        if (name.find('/') != std::string::npos)
            std::filesystem::create_directory(harness::fs_path(dir.file("sub")));
        // rfind from position 0 tests just the start of the string, so an arrow further inside a
        // source does not turn it into a link.
        if (bytes.rfind("->", 0) == 0) {
#ifdef _WIN32
            GTEST_SKIP() << "a symbolic link to /proc/self/mem makes reading fail here; Windows "
                            "has neither";
#else
            // An assertion, because without the link the program would fail in a different way
            // from the one the case expects.
            ASSERT_EQ(symlink(bytes.substr(2).c_str(), dir.file(name).c_str()), 0);
#endif
        } else if (bytes.rfind("=>", 0) == 0) {
            std::filesystem::create_hard_link(harness::fs_path(dir.file(bytes.substr(2))),
                                              harness::fs_path(dir.file(name)));
        } else {
            dir.write(name, bytes);
        }
    }
    harness::run_result r = harness::run(harness::program(c.program), c.args, dir.path());
    EXPECT_EQ(r.status, c.status);
    // Compared line by line in order, so a diagnostic that is written twice, or by both passes,
    // fails the test.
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

// GoogleTest builds the test names from the case names, so these must be unique and free of blanks
// and punctuation. The fatal cases expect an empty standard output, without even the counts. In
// one, p.s19 is a hard link to p.asm, so the object file's name already belongs to the source. In
// the other, q.asm leads to /proc/self/mem, which can be opened but not read from its start.
INSTANTIATE_TEST_SUITE_P(
    Cli, GnuForm,
    testing::Values(gnu_case{"PassOneFails",
                             "asm-a",
                             {{"p.asm", failing_first}, {"sub/q.asm", failing_second}},
                             {"p.asm", "sub/q.asm", "-", "gnu"},
                             2,
                             counts(2, 1),
                             failing_err},
                    gnu_case{"PassOneFailsWithoutListing",
                             "asm-a",
                             {{"p.asm", failing_first}, {"sub/q.asm", failing_second}},
                             {"p.asm", "sub/q.asm", "-nol", "gnu"},
                             2,
                             counts(2, 1),
                             failing_err},
                    gnu_case{"PassTwoOnly",
                             "asm-a",
                             {{"p.asm", passing}},
                             {"p.asm", "-gnu", "nocre"},
                             0,
                             passing_listing(),
                             passing_err},
                    gnu_case{"PassTwoOnlyWithoutListing",
                             "asm-a",
                             {{"p.asm", passing}},
                             {"p.asm", "-", "nol", "gnu", "nocre"},
                             0,
                             assembling("p.asm") + counts(0, 1),
                             passing_err},
                    gnu_case{"MissingSource",
                             "asm-b",
                             {{"p.asm", " nop\n"}},
                             {"p.asm", "gone.asm", "-", "gnu"},
                             1,
                             counts(1, 0),
                             "asm-b: error: can't open gone.asm\n"},
                    gnu_case{"FatalStopWithSystemError",
                             "asm-a",
                             {{"p.asm", " nop\n"}, {"p.s19", "=>p.asm"}},
                             {"p.asm", "-", "gnu"},
                             255,
                             "",
                             "asm-a: fatal error: Can't create object file: File exists\n"},
                    // What pass 1 held is written before the stop.
                    gnu_case{
                        "FatalStopAfterHeldDiagnostics",
                        "asm-a",
                        {{"p.asm", " ldaa 5,y\n"}, {"q.asm", "->/proc/self/mem"}},
                        {"p.asm", "q.asm", "-", "gnu"},
                        255,
                        "",
                        "p.asm:1: warning: Indexed Addressing Assumed\n"
                        "asm-a: fatal error: Error reading source file: Input/output error\n"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
