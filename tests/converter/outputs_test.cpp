// End to end: an image appears whole or not at all. Each case checks the
// status, the messages and every file left in the folder with its bytes; an
// earlier image that a failed run must leave alone is also checked for its
// time stamp.
#include "e2e.h"
#include "harness.h"
#include "host.h"
#include "live_run.h"
#include "srec_text.h"
#include "stops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

using namespace srec;

namespace {

const std::string a16 = pattern(16, 1), b16 = pattern(16, 2);
const std::string small_file = dos_file({record(1, 0x1000, a16), end_record});
const std::string overlap_file =
    dos_file({record(1, 0x1000, a16), record(1, 0x1008, b16), end_record});
const std::string overlap_out =
    "\nError:  The current address overlaps the last used address.\n"
    "\tAddresses must always increment forward!\n"
    "\t (Holes are allowed and will be filled with '0xFF'.\n"
    "Current start block at: 0x00001008  End of last block at: 0x00001010.\n";
const std::string lossy_file = dos_file({record(1, 0x1000, a16), end_record, record(1, 0, b16)});
const std::string lossy_out = "Warning:  1 data record(s) after the last S9 record not written.\n";

// An earlier image, dated long ago: a failed run must leave both as they are.
const std::string earlier = "earlier image\n";

// How a run is made to fail in the system rather than in its input.
enum class fault { none, file_size_limit, read_error, rename_error };

struct fault_spec {
    fault kind = fault::none;
    const char *input = ""; // read_error: the input whose reads fail
    int when = 1;           // read_error: the first read that fails
};

bool strace_works() {
    static const bool works =
        harness::run("/bin/sh", {"-c", "strace -o /dev/null true"}, "/").status == 0;
    return works;
}

// strace and LeakSanitizer cannot both trace the program.
std::string no_leak_check() {
    const char *options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0";
}

// The command that makes the fault, which the program runs through.
std::vector<std::string> through(const fault_spec &how) {
    switch (how.kind) {
    case fault::none: break;
    case fault::file_size_limit:
        // No file may grow beyond 512 bytes (1024 in some shells); the
        // program itself must take the limit as a failed write.
        return {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\""};
    case fault::read_error:
        return {"/usr/bin/env",
                no_leak_check(),
                "strace",
                "-o",
                "/dev/null",
                "-P",
                std::string("@DIR@/") + how.input,
                "-e",
                "trace=read",
                "-e",
                "inject=read:error=EIO:when=" + std::to_string(how.when)};
    case fault::rename_error:
        return {"/usr/bin/env",
                no_leak_check(),
                "strace",
                "-o",
                "/dev/null",
                "-e",
                "trace=rename,renameat,renameat2",
                "-e",
                "inject=rename,renameat,renameat2:error=EXDEV"};
    }
    return {};
}

// A run of srec-bin on inputs, with earlier images of some names.
e2e::job conversion(const std::vector<std::string> &args, const std::vector<e2e::file> &inputs,
                    const std::vector<std::string> &earlier_images = {}) {
    e2e::job j{.program = "srec-bin", .args = args, .extra = inputs};
    for (const std::string &name : earlier_images)
        j.earlier.push_back({name, earlier});
    return j;
}

struct failure_case {
    e2e::e2e_case expected; // the images it leaves in files
    fault_spec how = {};
};

// 2100 records, about 97 KB: the first read takes 64 KiB, whose S9 has
// already written an image into the temporary.
std::string long_file() {
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < 2100; ++i) {
        lines.push_back(record(1, 0x100 + i * 16, pattern(16, i)));
        if (i == 100) lines.push_back(end_record);
    }
    lines.push_back(end_record);
    return dos_file(lines);
}

std::vector<failure_case> failure_cases() {
    const std::string two = "number of files = 2\nFILE: A.\nFILE: B.\n";
    std::vector<std::string> long_data;
    for (std::uint32_t i = 0; i < 320; ++i)
        long_data.push_back(record(3, i * 250, pattern(250, i)));
    long_data.push_back(end_record);
    const std::string big = long_file();
    const std::string image_4k = dos_file({record(1, 0, a16), record(1, 0x1000, b16), end_record});
    const std::string long_hole =
        dos_file({record(1, 0, a16), record(3, 0x40000, a16), end_record});
    return {
        {.expected = {.name = "overlap",
                      .run = conversion({"P.S19"}, {{"P.S19", overlap_file}}, {"P.bin"}),
                      .out = overlap_out,
                      .status = 255}},
        {.expected = {.name = "overlap without an earlier image",
                      .run = conversion({"P.S19"}, {{"P.S19", overlap_file}}),
                      .out = overlap_out,
                      .status = 255}},
        // Written, the lossy image would be newer than its input and make
        // would take it for up to date.
        {.expected = {.name = "records after the last S9",
                      .run = conversion({"P.S19"}, {{"P.S19", lossy_file}}, {"P.bin"}),
                      .out = lossy_out,
                      .status = 1}},
        {.expected = {.name = "read error after an S9 was read",
                      .run = conversion({"P.S19"}, {{"P.S19", big}}, {"P.bin"}),
                      .out = "Unable to read file P.S19\n",
                      .status = 1},
         .how = {.kind = fault::read_error, .input = "P.S19", .when = 2}},
        {.expected = {.name = "read error at the first read",
                      .run = conversion({"P.S19"}, {{"P.S19", small_file}}),
                      .out = "Unable to read file P.S19\n",
                      .status = 1},
         .how = {.kind = fault::read_error, .input = "P.S19", .when = 1}},
        {.expected = {.name = "write failure seen at closing",
                      .run = conversion({"P.S19"}, {{"P.S19", image_4k}}, {"P.bin"}),
                      .out = "fputc Failed in put_hex.\n",
                      .status = 1},
         .how = {.kind = fault::file_size_limit}},
        {.expected = {.name = "write failure in a long hole",
                      .run = conversion({"P.S19"}, {{"P.S19", long_hole}}, {"P.bin"}),
                      .out = "fputc Failed in fill.\n",
                      .err = "fputc: File too large\n",
                      .status = 1},
         .how = {.kind = fault::file_size_limit}},
        {.expected = {.name = "write failure in long data",
                      .run = conversion({"P.S19"}, {{"P.S19", dos_file(long_data)}}),
                      .out = "fputc Failed in put_hex.\n",
                      .status = 1},
         .how = {.kind = fault::file_size_limit}},
        {.expected = {.name = "rename refused",
                      .run = conversion({"P.S19"}, {{"P.S19", small_file}}, {"P.bin"}),
                      .out = "Unable to rename temporary file to P.bin\n",
                      .err = "rename: Invalid cross-device link\n",
                      .status = 1},
         .how = {.kind = fault::rename_error}},
        // Images completed before a later failure stay.
        {.expected = {.name = "later file overlaps",
                      .run = conversion({"A.S19", "B.S19"},
                                        {{"A.S19", small_file}, {"B.S19", overlap_file}},
                                        {"A.bin", "B.bin"}),
                      .out = two + overlap_out,
                      .status = 255,
                      .files = {{"A.bin", a16}}}},
        {.expected = {.name = "later file cannot be read",
                      .run = conversion({"A.S19", "B.S19"},
                                        {{"A.S19", small_file}, {"B.S19", small_file}}, {"B.bin"}),
                      .out = two + "Unable to read file B.S19\n",
                      .status = 1,
                      .files = {{"A.bin", a16}}},
         .how = {.kind = fault::read_error, .input = "B.S19", .when = 1}},
        {.expected = {.name = "later file is missing",
                      .run = conversion({"A.S19", "B.S19"}, {{"A.S19", small_file}}),
                      .out = "number of files = 2\nFILE: A.\nUnable to open file B.S19 for "
                             "reading\n",
                      .status = 1,
                      .files = {{"A.bin", a16}}}},
        // A lossy file fails the run but does not stop it.
        {.expected = {.name = "first file loses records",
                      .run = conversion({"A.S19", "B.S19"},
                                        {{"A.S19", lossy_file}, {"B.S19", small_file}}, {"A.bin"}),
                      .out = "number of files = 2\nFILE: A.\n" + lossy_out + "FILE: B.\n",
                      .status = 1,
                      .files = {{"B.bin", a16}}}},
    };
}

void check_failure(const failure_case &c) {
    e2e::e2e_case faulty = c.expected;
    faulty.run.through = through(c.how);
    e2e::check(faulty);
}

TEST(FailedConversion, LeavesNoTemporaryAndNoPartOfAnImage) {
    for (const failure_case &c : failure_cases())
        if (c.how.kind == fault::none) check_failure(c);
}

// The same when the system fails the run: a read, a write or the rename.
TEST(FailedConversion, SystemFailureLeavesNoTemporaryAndNoPartOfAnImage) {
    SKIP_WITHOUT(host::need::injected_failures);
    for (const failure_case &c : failure_cases()) {
        if (c.how.kind == fault::none) continue;
        if ((c.how.kind == fault::read_error || c.how.kind == fault::rename_error) &&
            !strace_works()) {
            ADD_FAILURE() << c.expected.name << ": strace is needed for this case";
            continue;
        }
        check_failure(c);
    }
}

TEST(FailedConversion, FolderThatCannotBeWritten) {
    SKIP_WITHOUT(host::need::folder_permissions);
    namespace fs = std::filesystem;
    harness::scratch_dir dir;
    e2e::set_up(dir, {.extra = {{"ro/P.S19", small_file}}});
    std::error_code failed;
    fs::permissions(harness::fs_path(dir.file("ro")),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    failed);
    ASSERT_FALSE(failed) << failed.message();
    auto r = harness::run(harness::program("srec-bin"), {"ro/P.S19"}, dir.path());
    fs::permissions(harness::fs_path(dir.file("ro")), fs::perms::owner_write,
                    fs::perm_options::add);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to open file ro/P.bin for writing\n");
    e2e::outcome left = e2e::contents(dir);
    EXPECT_EQ(left.entries(), (std::vector<std::string>{"ro/", "ro/P.S19"}));
    EXPECT_EQ(left.file("ro/P.S19"), small_file);
}

// Names in the work folder: b.S19 and c.S19 are inputs, notes.txt and
// keep.txt are files of the user's.
const std::vector<e2e::file> users_folder = {
    {"b.S19", small_file}, {"c.S19", b16}, {"notes.txt", "notes\n"}};

// A run of srec-bin in the user's folder with links at the image's name.
e2e::job linked(const std::vector<std::string> &args, const std::vector<e2e::link> &symlinks,
                const std::vector<e2e::link> &hard_links) {
    return {.program = "srec-bin",
            .args = args,
            .extra = users_folder,
            .links = symlinks,
            .hard_links = hard_links};
}

// Each case's files are the images it writes; the links it refuses stay.
std::vector<e2e::e2e_case> link_cases() {
    const std::string refused = "Unable to open file b.bin for writing\n";
    const std::string two = "number of files = 2\nFILE: b.\n";
    return {
        {.name = "link to its own input",
         .run = linked({"b.S19"}, {{"b.bin", "b.S19"}}, {}),
         .out = refused,
         .status = 1},
        {.name = "hard link to its own input",
         .run = linked({"b.S19"}, {}, {{"b.bin", "b.S19"}}),
         .out = refused,
         .status = 1},
        // b.bin names c.S19, which the run converts next.
        {.name = "link to another input",
         .run = linked({"b.S19", "c.S19"}, {{"b.bin", "c.S19"}}, {}),
         .out = two + refused,
         .status = 1},
        {.name = "hard link to another input",
         .run = linked({"b.S19", "c.S19"}, {}, {{"b.bin", "c.S19"}}),
         .out = two + refused,
         .status = 1},
        {.name = "link to an input that fails the name check",
         .run = linked({"b.S19", "notes.txt"}, {{"b.bin", "notes.txt"}}, {}),
         .out = two + refused,
         .status = 1},
        // Not an input: the link is replaced by the image, never followed.
        {.name = "link to a file of the user's",
         .run = linked({"b.S19"}, {{"b.bin", "notes.txt"}}, {}),
         .out = "",
         .files = {{"b.bin", a16}}},
        {.name = "link to /dev/null",
         .run = linked({"b.S19"}, {{"b.bin", "/dev/null"}}, {}),
         .out = "",
         .files = {{"b.bin", a16}}},
        {.name = "dangling link",
         .run = linked({"b.S19"}, {{"b.bin", "gone"}}, {}),
         .out = "",
         .files = {{"b.bin", a16}}},
        {.name = "hard link to a file of the user's",
         .run = linked({"b.S19"}, {}, {{"b.bin", "notes.txt"}}),
         .out = "",
         .files = {{"b.bin", a16}}},
    };
}

void check_link_case(const e2e::e2e_case &c) {
    e2e::outcome r = e2e::check(c);
    if (c.status == 0) {
        EXPECT_EQ(r.name_counts["b.bin"], 1) << c.name;
        if (host::has(host::need::permission_bits)) {
            EXPECT_EQ(r.permissions["b.bin"], 0664) << c.name;
        }
    }
}

TEST(ImageName, HardLinksAtTheImageName) {
    // A umask that neither 0600 nor a fixed 0644 would match.
    host::file_mask mask(0002);
    for (const e2e::e2e_case &c : link_cases())
        if (!c.run.hard_links.empty()) check_link_case(c);
}

TEST(ImageName, SymbolicLinksAtTheImageName) {
    SKIP_WITHOUT(host::need::symbolic_links);
    host::file_mask mask(0002);
    for (const e2e::e2e_case &c : link_cases())
        if (!c.run.links.empty()) check_link_case(c);
}

// The input itself named as the image (its links are rows above).
TEST(ImageName, NeverWrittenOverTheInput) {
    e2e::outcome r = e2e::run(
        {.program = "srec-bin", .args = {"d.S19/x.bin"}, .extra = {{"d.S19/x.bin", small_file}}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to open file d.S19/x.bin for writing\n");
    EXPECT_EQ(r.entries(), (std::vector<std::string>{"d.S19/", "d.S19/x.bin"}));
    EXPECT_EQ(r.file("d.S19/x.bin"), small_file);
}

// Another program holds the image open, as an emulator may hold the file it
// loaded: where a rename cannot replace it, the run stops as at any failed
// rename and the earlier image stays as it was.
TEST(FailedConversion, ImageHeldOpenElsewhere) {
    if (host::has(host::need::replacing_open_files))
        GTEST_SKIP() << "a rename replaces a file that is open, on this system";
    const e2e::job j = conversion({"P.S19"}, {{"P.S19", small_file}}, {"P.bin"});
    harness::scratch_dir dir;
    e2e::set_up(dir, j);
    harness::run_result r;
    {
        host::held_file held(dir.file("P.bin"));
        ASSERT_TRUE(held.is_open());
        r = harness::run(harness::program("srec-bin"), {"P.S19"}, dir.path());
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to rename temporary file to P.bin\n");
    EXPECT_EQ(r.err, "rename: Permission denied\n");
    e2e::outcome left = e2e::contents(dir, j);
    EXPECT_EQ(left.entries(), (std::vector<std::string>{"P.S19", "P.bin"}));
    EXPECT_EQ(left.file("P.S19"), small_file);
    EXPECT_EQ(left.file("P.bin"), earlier);
    EXPECT_TRUE(left.keeps_earlier("P.bin"));
}

// A run converts or, where a rename cannot replace an open file, fails at
// the rename when the other run has p.bin open for a moment, as it does to
// check that it is none of its inputs. The run then stops as at any failed
// rename.
void expect_converted_or_refused(const harness::run_result &r) {
    if (!host::has(host::need::replacing_open_files) && r.status == 1) {
        EXPECT_EQ(r.out, "Unable to rename temporary file to p.bin\n");
        EXPECT_EQ(r.err, "rename: Permission denied\n");
        return;
    }
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// Two runs write p.bin at once, from p.S19 and from p.s19.b; what is left is
// always the whole image of one of them.
TEST(ConcurrentConversions, LeaveOneWholeImage) {
    const std::uint32_t far_a = 6u << 20, far_b = 3u << 20;
    const std::string input_a = dos_file({record(1, 0, a16), record(3, far_a, a16), end_record});
    const std::string input_b = dos_file({record(1, 0, b16), record(3, far_b, b16), end_record});
    const std::string image_a = a16 + ff(far_a - 16) + a16, image_b = b16 + ff(far_b - 16) + b16;
    harness::scratch_dir dir;
    dir.write("p.S19", input_a);
    dir.write("p.s19.b", input_b);
    std::string exe = harness::program("srec-bin");
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        harness::run_result ra, rb;
        std::thread other([&] { rb = harness::run(exe, {"p.s19.b"}, dir.path()); });
        ra = harness::run(exe, {"p.S19"}, dir.path());
        other.join();
        expect_converted_or_refused(ra);
        expect_converted_or_refused(rb);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.S19", "p.bin", "p.s19.b"}));
        std::string image = dir.read("p.bin");
        EXPECT_TRUE(image == image_a || image == image_b)
            << "a mixed image of " << image.size() << " bytes";
    }
}

// Many short runs in one folder, each writing images of its own: every run
// starts with a sweep of the folder while others are putting theirs in
// place, and a sweep must never take a temporary from a run that is doing
// so.
TEST(ConcurrentConversions, NoRunSweepsAnothersTemporary) {
    constexpr int runners = 8, runs_each = 20, inputs_each = 10;
    harness::scratch_dir dir;
    std::vector<std::vector<std::string>> arguments(runners);
    std::map<std::string, std::string> images; // by name
    std::vector<std::string> expected_entries;
    for (int i = 0; i < runners; ++i)
        for (int k = 0; k < inputs_each; ++k) {
            std::string stem = "p" + std::to_string(i) + "-" + std::to_string(k);
            std::string image = pattern(16, static_cast<unsigned>(3 + i * inputs_each + k));
            dir.write(stem + ".s19", dos_file({record(1, 0, image), end_record}));
            arguments[i].push_back(stem + ".s19");
            images[stem + ".bin"] = image;
            expected_entries.push_back(stem + ".bin");
            expected_entries.push_back(stem + ".s19");
        }
    std::string exe = harness::program("srec-bin");
    std::vector<std::vector<harness::run_result>> results(runners);
    std::vector<std::thread> threads;
    for (int i = 0; i < runners; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < runs_each; ++round)
                results[i].push_back(harness::run(exe, arguments[i], dir.path()));
        });
    for (std::thread &t : threads)
        t.join();
    for (const std::vector<harness::run_result> &runs : results)
        for (const harness::run_result &r : runs)
            EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const auto &[name, image] : images)
        EXPECT_EQ(dir.read(name), image) << name;
    std::sort(expected_entries.begin(), expected_entries.end());
    EXPECT_EQ(dir.entries(), expected_entries);
}

// Where a run is held on its output pipe, which the test does not drain,
// when the signal comes.
enum class phase { converting, second_input, before_the_commit };

// n records with a half byte each: a warning of 40 bytes for each, written
// at the S9 that closes them.
std::string warning_records(int n) {
    std::string text;
    char line[32];
    for (int address = 0; address < n; ++address) {
        std::snprintf(line, sizeof line, "S104%04XABCFF\n", address);
        text += line;
    }
    return text + "S9030000FC\n";
}

struct held_conversion {
    phase where;
    std::vector<e2e::file> inputs; // converted in this order, each with an earlier image
};

std::vector<held_conversion> held_conversions() {
    return {
        // 800 kB of warnings, far more than the output buffer and the pipe
        // hold.
        {phase::converting, {{"P.S19", warning_records(20000)}}},
        // The first image is finished before the second input begins.
        {phase::second_input, {{"A.S19", small_file}, {"B.S19", warning_records(20000)}}},
        // About 100 kB: the first 64 kB fill the pipe, the rest waits in the
        // buffer for the last write, after the image is finished but before
        // the commit.
        {phase::before_the_commit, {{"P.S19", warning_records(2500)}}},
    };
}

class SignalDuringConversion : public testing::TestWithParam<std::tuple<phase, stops::stop>> {};

// The signal, sent twice as timeout sends it, stops the run: no image of it
// is new, and no temporary is left.
TEST_P(SignalDuringConversion, StopsTheRunAndRemovesTheTemporaries) {
    auto [where, how] = GetParam();
    if (const char *why = stops::cannot_send(how)) GTEST_SKIP() << why;
    held_conversion held;
    for (const held_conversion &c : held_conversions())
        if (c.where == where) held = c;
    std::vector<std::string> args, images;
    for (const e2e::file &f : held.inputs) {
        args.push_back(f.path);
        images.push_back(f.path.substr(0, 1) + ".bin");
    }
    const e2e::job j = conversion(args, held.inputs, images);
    harness::scratch_dir dir;
    e2e::set_up(dir, j);
    // The half bytes that hold the run at its output are taken only unchecked.
    std::vector<std::string> unchecked = {"--ignore-checksums"};
    unchecked.insert(unchecked.end(), args.begin(), args.end());
    live::run run(harness::program("srec-bin"), unchecked, dir.path());
    ASSERT_TRUE(live::wait_until([&] { return run.output_started(); }));
    bool temporary_made = false;
    for (const std::string &name : dir.entries())
        temporary_made = temporary_made || name[0] == '.';
    EXPECT_TRUE(temporary_made) << "no temporary while the run is held";
    run.stop(how);
    run.stop(how);
    EXPECT_EQ(run.finish(), live::run::stopped_status(how));
    e2e::outcome left = e2e::contents(dir, j);
    std::vector<std::string> expected = args;
    expected.insert(expected.end(), images.begin(), images.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left.entries(), expected);
    for (const std::string &image : images) {
        EXPECT_EQ(left.file(image), earlier) << image;
        EXPECT_TRUE(left.keeps_earlier(image)) << image;
    }
}

std::string phase_name(phase where) {
    switch (where) {
    case phase::converting: return "Converting";
    case phase::second_input: return "SecondInput";
    case phase::before_the_commit: return "BeforeTheCommit";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringConversion,
                         testing::Combine(testing::Values(phase::converting, phase::second_input,
                                                          phase::before_the_commit),
                                          testing::ValuesIn(stops::caught)),
                         [](const auto &info) {
                             return phase_name(std::get<0>(info.param)) +
                                    stops::name(std::get<1>(info.param));
                         });

} // namespace
