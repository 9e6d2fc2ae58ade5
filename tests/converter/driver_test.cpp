// End to end: the command line, input and image names, several files, and
// the stops that concern files rather than records.
#include "e2e.h"
#include "harness.h"
#include "host.h"
#include "live_run.h"
#include "srec_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace srec;

namespace {

// Drives srec-bin as a user would: inputs are laid out in a scratch folder, the program is run,
// and its status, messages and images are compared. Nearly all inputs are tiny S-record files
// built from two 16-byte patterns, so an expected image can be written as a sum of patterns and
// fill. The tests go from refused command lines through image naming to runs over several files,
// and end with broken output streams, a very long file list and a huge hole. Most use the e2e job,
// in which .sources are both created and named on the command line while .extra files are only
// created.
const std::string a16 = pattern(16, 1), b16 = pattern(16, 2);
// One record at 0x1000 and the end record. The image is exactly a16, as it starts at the lowest
// address.
const std::string small_file = dos_file({record(1, 0x1000, a16), end_record});

// Asking for nothing is no error here: the usage is printed with status 0, and it shows the path
// the program was started by.
TEST(SrecBinCommandLine, NoFilePrintsUsage) {
    e2e::outcome r = e2e::run({.program = "srec-bin"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Usage:  " + harness::program("srec-bin") + ":  filename(s)\n");
    EXPECT_TRUE(r.entries().empty());
}

TEST(SrecBinCommandLine, UnreadableInputStops) {
    // A missing file, a folder and a missing file with a wrong suffix. The last one gets the same
    // message as the others, so a file that can't be opened is reported before its suffix is
    // looked at.
    for (const char *name : {"missing.S19", "folder.S19", "missing.hex"}) {
        SCOPED_TRACE(name);
        e2e::outcome r = e2e::run({.program = "srec-bin", .args = {name}, .dirs = {"folder.S19"}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, std::string("Unable to open file ") + name + " for reading\n");
        // The folder is created in every round, so it is the only entry expected each time, and no
        // image may stand beside it.
        EXPECT_EQ(r.entries(), std::vector<std::string>{"folder.S19/"});
    }
}

// Refused at once, as the assemblers refuse them: a FIFO without a writer
// would block the open for ever, a device would give bytes for ever.
TEST(SrecBinCommandLine, InputThatIsNoRegularFileIsRefused) {
    SKIP_WITHOUT(host::need::symbolic_links, host::need::fifos);
    // Two devices and a FIFO, each reached through a link with a valid suffix, so the name can't
    // be the reason for the refusal. The target "fifo" is relative and is looked up in the folder
    // that holds the link.
    for (const char *target : {"/dev/zero", "/dev/null", "fifo"}) {
        SCOPED_TRACE(target);
        harness::scratch_dir dir;
        // Made in every round, also for the devices, so the entries expected below are the same
        // for all three targets.
        ASSERT_TRUE(host::make_fifo(dir.file("fifo")));
        ASSERT_TRUE(host::make_symlink(dir.file("p.s19"), target));
        harness::run_result r =
            harness::run(harness::program("srec-bin"), {"p.s19"}, dir.path(), nullptr, 20);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Unable to open file p.s19 for reading\n");
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"fifo", "p.s19"}));
    }
    // The same once more with the FIFO itself under the input's name, so the refusal doesn't
    // depend on a link being involved.
    harness::scratch_dir dir;
    ASSERT_TRUE(host::make_fifo(dir.file("p.s19")));
    harness::run_result r =
        harness::run(harness::program("srec-bin"), {"p.s19"}, dir.path(), nullptr, 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to open file p.s19 for reading\n");
}

// A byte-order mark before the first record is no part of it.
TEST(SrecBinInput, ByteOrderMarkBeforeTheFirstRecord) {
    // Once with a line end after the last record and once without. In both cases the end record
    // must count, or the data would be reported as lost and no image made.
    for (const std::string &after : {std::string("\r\n"), std::string()}) {
        e2e::check({.name = "a mark, then the records",
                    .run = {.program = "srec-bin",
                            .args = {"p.s19"},
                            .extra = {{"p.s19", "\xEF\xBB\xBF" + record(1, 0x1000, a16) + "\r\n" +
                                                    end_record + after}}},
                    .out = "",
                    .files = {{"p.bin", a16}}});
    }
}

// Near misses of the four names an S-record file goes by.
TEST(SrecBinCommandLine, NameWithoutAnSRecordSuffixIsRefused) {
    // Endings cut short or altered by a character, and two names that lack the period before the
    // suffix.
    const std::vector<std::string> names = {"prog.hex", "prog.S1", "prog.s2",  "prog.sre",
                                            "prog.s3",  "prog.S7", "prog_s19", "progs28"};
    // All the files exist in every run. A missing one would be reported as impossible to open, and
    // the suffix would never be tested.
    std::vector<e2e::file> inputs;
    for (const std::string &name : names)
        inputs.push_back({name, small_file});
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        e2e::outcome r = e2e::run({.program = "srec-bin", .args = {name}, .extra = inputs});
        EXPECT_EQ(r.status, 1);
        // The message speaks of .S19 alone, although .srec, .s28 and .s37 are accepted too, as the
        // ImageName cases show.
        EXPECT_EQ(r.out, ".S19 suffix not found in file arg: " + name + ".\n");
        // Eight inputs, so eight entries; a ninth would be an image.
        EXPECT_EQ(r.entries().size(), names.size());
    }
}

// One input and the image it must give. The argument is relative to cwd, but input and image are
// relative to the run's folder, so arg and input differ only where the program is started in a
// subfolder.
struct name_case {
    const char *arg;
    const char *cwd;   // below the run's folder, "" for the folder itself
    const char *input; // below the run's folder
    const char *image; // below the run's folder
};

TEST(ImageName, BaseNamePlusBin) {
    // The folder part stays and the name is cut at its first period: rom.v2.srec gives rom.bin and
    // old.dir/prog.s28 gives old.dir/prog.bin. A name that begins with a period is kept whole, so
    // .srec gives .srec.bin. The suffix may be followed by more, as in prog.s19.bak, and its case
    // doesn't matter. A backslash also ends the folder part, otherwise a.b\p.S19 would be cut to
    // a.bin.
    const name_case cases[] = {
        {.arg = "PROG.S19", .cwd = "", .input = "PROG.S19", .image = "PROG.bin"},
        {.arg = "prog.s19", .cwd = "", .input = "prog.s19", .image = "prog.bin"},
        {.arg = "prog.s19.bak", .cwd = "", .input = "prog.s19.bak", .image = "prog.bin"},
        {.arg = "prog.S19x.y", .cwd = "", .input = "prog.S19x.y", .image = "prog.bin"},
        {.arg = "prog.srec", .cwd = "", .input = "prog.srec", .image = "prog.bin"},
        {.arg = "PROG.SREC", .cwd = "", .input = "PROG.SREC", .image = "PROG.bin"},
        {.arg = "Prog.Srec", .cwd = "", .input = "Prog.Srec", .image = "Prog.bin"},
        {.arg = "prog.s28", .cwd = "", .input = "prog.s28", .image = "prog.bin"},
        {.arg = "PROG.S28", .cwd = "", .input = "PROG.S28", .image = "PROG.bin"},
        {.arg = "prog.s37", .cwd = "", .input = "prog.s37", .image = "prog.bin"},
        {.arg = "PROG.S37", .cwd = "", .input = "PROG.S37", .image = "PROG.bin"},
        {.arg = "prog.s37.bak", .cwd = "", .input = "prog.s37.bak", .image = "prog.bin"},
        {.arg = "rom.v2.srec", .cwd = "", .input = "rom.v2.srec", .image = "rom.bin"},
        {.arg = "old.dir/prog.s28",
         .cwd = "",
         .input = "old.dir/prog.s28",
         .image = "old.dir/prog.bin"},
        {.arg = ".srec", .cwd = "", .input = ".srec", .image = ".srec.bin"},
        {.arg = "old.dir/prog.s19",
         .cwd = "",
         .input = "old.dir/prog.s19",
         .image = "old.dir/prog.bin"},
        {.arg = "../PROG.S19", .cwd = "sub", .input = "PROG.S19", .image = "PROG.bin"},
        {.arg = ".S19", .cwd = "", .input = ".S19", .image = ".S19.bin"},
        {.arg = "old.dir/.x.S19",
         .cwd = "",
         .input = "old.dir/.x.S19",
         .image = "old.dir/.x.S19.bin"},
        {.arg = "a.b\\p.S19", .cwd = "", .input = "a.b\\p.S19", .image = "a.b\\p.bin"},
        {.arg = "Prüfstand €/Übung ä.s19",
         .cwd = "",
         .input = "Prüfstand €/Übung ä.s19",
         .image = "Prüfstand €/Übung ä.bin"},
        {.arg = "a_name_far_longer_than_eight_point_three.S19",
         .cwd = "",
         .input = "a_name_far_longer_than_eight_point_three.S19",
         .image = "a_name_far_longer_than_eight_point_three.bin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arg);
        e2e::outcome r = e2e::run({.program = "srec-bin",
                                   .args = {c.arg},
                                   .extra = {{c.input, small_file}},
                                   .cwd = c.cwd});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        // Ends the test at the first missing image, so the cases after it don't run; the checks
        // above only record a failure and go on.
        ASSERT_TRUE(r.has(c.image));
        EXPECT_EQ(r.file(c.image), a16);
    }
}

TEST(ImageName, ImageThatCannotBeOpened) {
    // A folder already stands under the image's name, so opening it for writing fails whatever
    // rights the user has.
    e2e::outcome r = e2e::run(
        {.program = "srec-bin", .sources = {{"PROG.S19", small_file}}, .dirs = {"PROG.bin"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to open file PROG.bin for writing\n");
}

// B's records come in falling order and touch: 0x1FF0 plus 16 bytes is 0x2000. The image must
// follow the addresses, a16 then b16, with no fill between them.
TEST(SeveralFiles, EachIsAnnouncedAndConverted) {
    e2e::outcome r = e2e::run(
        {.program = "srec-bin",
         .sources = {{"A.S19", small_file},
                     {"sub/B.s19",
                      dos_file({record(1, 0x2000, b16), record(1, 0x1FF0, a16), end_record})}}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "number of files = 2\nFILE: A.\nFILE: sub/B.\n");
    EXPECT_EQ(r.file("A.bin"), a16);
    EXPECT_EQ(r.file("sub/B.bin"), a16 + b16);
}

// B.hex has valid contents, so only its name stops the run. The count of 3 was printed before
// that, A.bin stays, and B gets no FILE line because its name is refused before it is announced.
TEST(SeveralFiles, AFailingFileStopsTheRun) {
    e2e::outcome r = e2e::run(
        {.program = "srec-bin",
         .sources = {{"A.S19", small_file}, {"B.hex", small_file}, {"C.S19", small_file}}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "number of files = 3\nFILE: A.\n.S19 suffix not found in file arg: B.hex.\n");
    EXPECT_EQ(r.file("A.bin"), a16);
    EXPECT_EQ(r.files.count("C.bin"), 0u);
}

// A has a data record but no end record, so its data are never written and no image appears.
// Unlike a refused name this lets B be converted, but the failure must be remembered: the status
// is 1 although the last file went well.
TEST(SeveralFiles, LostRecordsDoNotStopTheRunButFailIt) {
    e2e::outcome r = e2e::run(
        {.program = "srec-bin",
         .sources = {{"A.S19", dos_file({record(1, 0x1000, a16)})}, {"B.S19", small_file}}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "number of files = 2\nFILE: A.\n"
                     "Warning:  1 data record(s) after the last S9 record not written.\n"
                     "FILE: B.\n");
    EXPECT_EQ(r.files.count("A.bin"), 0u);
    EXPECT_EQ(r.file("B.bin"), a16);
}

TEST(StandardStreams, ClosedOrBrokenStreamsNeverCutAnImage) {
    // 3000 one-byte blocks, each with a stray half byte that only an unchecked
    // reading takes: about 120 KB of warnings, more than the output buffer
    // holds, so they are written while the image is still being made.
    std::string text;
    char line[32];
    // The addresses run from 0x1000 to 0x1BB7 without a gap, so the image is 3000 bytes of 0xAB
    // and no fill. They keep to four hex digits, and a line with its newline and closing zero
    // takes 15 of the buffer's 32 bytes.
    for (int address = 0x1000; address < 0x1000 + 3000; ++address) {
        std::snprintf(line, sizeof line, "S104%04XABCFF\n", address);
        text += line;
    }
    text += "S9030000FC\n";
    const std::string image(3000, '\xAB');
    harness::scratch_dir dir;
    dir.write("A.S19", text);
    std::string exe = harness::program("srec-bin");
    {
        // The reader of the messages goes away once they begin.
        live::run run(exe, {"--ignore-checksums", "A.S19"}, dir.path());
        // Closing earlier could come before the first message. Waiting for output makes sure that
        // the stream breaks while the program is in the middle of its work.
        ASSERT_TRUE(live::wait_until([&] { return run.output_started(); }));
        run.close_output();
        run.finish();
    }
    // The exit status of this run isn't checked; what matters is that every byte of the image is
    // there although the messages could no longer be delivered.
    EXPECT_EQ(dir.read("A.bin"), image);
    // Without this the second run could make nothing at all and still pass on the image of the
    // first.
    std::remove(dir.file("A.bin").c_str());
    // With the standard streams closed, the next files a process opens may get their descriptor
    // numbers, so a warning could end up inside an image. The comparison that follows would show
    // such bytes.
    EXPECT_EQ(harness::run_without_streams(exe, {"--ignore-checksums", "A.S19"}, dir.path()), 0);
    EXPECT_EQ(dir.read("A.bin"), image);
}

// Every file is closed after use: more files than a process may hold open.
TEST(SeveralFiles, ThousandsOfFiles) {
    const int count = 1500;
    e2e::job j{.program = "srec-bin"};
    std::string expected_out = "number of files = " + std::to_string(count) + "\n";
    // File i has a16 at address i and b16 at 0x800. The highest i is 1499, whose data end at 1515,
    // well below 2048, so the two blocks never meet and every image has a hole of its own length.
    for (int i = 0; i < count; ++i) {
        std::string base = "f" + std::to_string(i);
        j.sources.push_back({base + ".S19", dos_file({record(1, static_cast<std::uint32_t>(i), a16),
                                                      record(1, 0x800, b16), end_record})});
        expected_out += "FILE: " + base + ".\n";
    }
    e2e::outcome r = e2e::run(j);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected_out);
    // The first, a middle and the last file stand for the rest; the output compared above already
    // names each of them.
    for (int i : {0, 777, count - 1}) {
        std::string image = r.file("f" + std::to_string(i) + ".bin");
        // The hole runs from i + 16 up to 0x800. For i = 777 that is 2048 - 777 - 16 = 1255 bytes
        // of 0xFF.
        EXPECT_EQ(image, a16 + ff(static_cast<std::size_t>(0x800 - i - 16)) + b16);
    }
}

// A 64 MiB hole is written as it goes; the program's peak memory stays far
// below the size of the image.
TEST(LargeHole, FilledWithoutHoldingIt) {
    // 0x4000000, which needs the 32-bit address of an S3 record, as the 24 bits of an S2 record
    // end at 16 MiB. The high record comes first in the file, so the program must still put the
    // low one at the front of the image.
    const std::uint32_t far = 64u << 20;
    e2e::outcome r = e2e::run(
        {.program = "srec-bin",
         .sources = {
             {"PROG.S19", dos_file({record(3, far, b16), record(1, 0x0000, a16), end_record})}}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // A reference, so the test doesn't hold a second copy of 64 MiB. If the image is missing, the
    // lookup yields an empty string and the size check fails.
    const std::string &image = r.files["PROG.bin"];
    // Has to be an ASSERT: on a shorter image, substr(far) would throw and the iterators below
    // would run past the end.
    ASSERT_EQ(image.size(), far + 16);
    EXPECT_EQ(image.substr(0, 16), a16);
    EXPECT_EQ(image.substr(far), b16);
    // Counts the fill between the two blocks instead of building a second string of that size to
    // compare with; one wrong byte makes the count fall short.
    EXPECT_EQ(static_cast<std::size_t>(std::count(image.begin() + 16, image.begin() + far, '\xFF')),
              far - 16);
    // The image is checked in any case, its run's peak memory only where the
    // system counts it.
    SKIP_WITHOUT(host::need::children_peak_memory);
    // 48 MiB is less than the 64 MiB hole, so a program that gathered the whole image in memory
    // would go over the limit.
    EXPECT_LT(host::children_peak_kb(), 48 * 1024) << "peak resident kilobytes";
}

} // namespace
