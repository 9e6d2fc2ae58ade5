// End to end: the command line, input and image names, several files, and
// the stops that concern files rather than records.
#include "harness.h"
#include "srec_text.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace srec;

namespace {

const std::string a16 = pattern(16, 1), b16 = pattern(16, 2);
const std::string small_file = dos_file({record(1, 0x1000, a16), end_record});

harness::run_result convert(const harness::scratch_dir &dir, const std::vector<std::string> &args,
                            const std::string &cwd = "") {
    return harness::run(harness::program("srec-bin"), args, cwd.empty() ? dir.path() : cwd);
}

TEST(command_line, no_file_prints_usage) {
    harness::scratch_dir dir;
    std::string exe = harness::program("srec-bin");
    auto r = harness::run(exe, {}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Usage:  " + exe + ":  filename(s)\n");
    EXPECT_TRUE(dir.entries().empty());
}

TEST(command_line, unreadable_input_stops) {
    for (const char *name : {"missing.S19", "folder.S19", "missing.hex"}) {
        SCOPED_TRACE(name);
        harness::scratch_dir dir;
        mkdir(dir.file("folder.S19").c_str(), 0755);
        auto r = convert(dir, {name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, std::string("Unable to open file ") + name + " for reading\n");
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"folder.S19"});
    }
}

// Near misses of the four names an S-record file goes by.
TEST(command_line, name_without_an_s_record_suffix_is_refused) {
    const std::vector<std::string> names = {"prog.hex", "prog.S1", "prog.s2",  "prog.sre",
                                            "prog.s3",  "prog.S7", "prog_s19", "progs28"};
    harness::scratch_dir dir;
    for (const std::string &name : names)
        dir.write(name, small_file);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        auto r = convert(dir, {name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, ".S19 suffix not found in file arg: " + name + ".\n");
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(dir.entries(), sorted);
}

struct name_case {
    const char *arg;
    const char *cwd;   // below the work folder
    const char *image; // below the work folder
};

TEST(image_name, base_name_plus_bin) {
    const name_case cases[] = {
        {"PROG.S19", ".", "PROG.bin"},
        {"prog.s19", ".", "prog.bin"},
        {"prog.s19.bak", ".", "prog.bin"},
        {"prog.S19x.y", ".", "prog.bin"},
        {"prog.srec", ".", "prog.bin"},
        {"PROG.SREC", ".", "PROG.bin"},
        {"Prog.Srec", ".", "Prog.bin"},
        {"prog.s28", ".", "prog.bin"},
        {"PROG.S28", ".", "PROG.bin"},
        {"prog.s37", ".", "prog.bin"},
        {"PROG.S37", ".", "PROG.bin"},
        {"prog.s37.bak", ".", "prog.bin"},
        {"rom.v2.srec", ".", "rom.bin"},
        {"old.dir/prog.s28", ".", "old.dir/prog.bin"},
        {".srec", ".", ".srec.bin"},
        {"old.dir/prog.s19", ".", "old.dir/prog.bin"},
        {"../PROG.S19", "sub", "PROG.bin"},
        {".S19", ".", ".S19.bin"},
        {"old.dir/.x.S19", ".", "old.dir/.x.S19.bin"},
        {"a.b\\p.S19", ".", "a.b\\p.bin"},
        {"a_name_far_longer_than_eight_point_three.S19", ".",
         "a_name_far_longer_than_eight_point_three.bin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arg);
        harness::scratch_dir dir;
        mkdir(dir.file("old.dir").c_str(), 0755);
        mkdir(dir.file("sub").c_str(), 0755);
        std::string cwd = dir.file(c.cwd);
        dir.write(std::string(c.cwd) + "/" + c.arg, small_file);
        auto r = convert(dir, {c.arg}, cwd);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        ASSERT_TRUE(dir.exists(c.image));
        EXPECT_EQ(dir.read(c.image), a16);
    }
}

TEST(image_name, image_that_cannot_be_opened) {
    harness::scratch_dir dir;
    dir.write("PROG.S19", small_file);
    mkdir(dir.file("PROG.bin").c_str(), 0755);
    auto r = convert(dir, {"PROG.S19"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to open file PROG.bin for writing\n");
}

// The image name may reach the input itself; the input must survive.
TEST(image_name, never_written_over_the_input) {
    struct link_case {
        const char *what;
        const char *input;
        const char *image;
        int (*make)(const char *target, const char *link);
    };
    const link_case cases[] = {
        {"symbolic link", "x.S19", "x.bin", symlink},
        {"hard link", "x.S19", "x.bin", link},
        {"same name", "d.S19/x.bin", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        harness::scratch_dir dir;
        mkdir(dir.file("d.S19").c_str(), 0755);
        dir.write(c.input, small_file);
        if (c.make) {
            ASSERT_EQ(c.make(dir.file(c.input).c_str(), dir.file(c.image).c_str()), 0);
        }
        std::string image = c.image ? c.image : c.input;
        auto r = convert(dir, {c.input});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Unable to open file " + image + " for writing\n");
        EXPECT_EQ(dir.read(c.input), small_file);
    }
}

TEST(several_files, each_is_announced_and_converted) {
    harness::scratch_dir dir;
    mkdir(dir.file("sub").c_str(), 0755);
    dir.write("A.S19", small_file);
    dir.write("sub/B.s19", dos_file({record(1, 0x2000, b16), record(1, 0x1FF0, a16), end_record}));
    auto r = convert(dir, {"A.S19", "sub/B.s19"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "number of files = 2\nFILE: A.\nFILE: sub/B.\n");
    EXPECT_EQ(dir.read("A.bin"), a16);
    EXPECT_EQ(dir.read("sub/B.bin"), a16 + b16);
}

TEST(several_files, a_failing_file_stops_the_run) {
    harness::scratch_dir dir;
    dir.write("A.S19", small_file);
    dir.write("B.hex", small_file);
    dir.write("C.S19", small_file);
    auto r = convert(dir, {"A.S19", "B.hex", "C.S19"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "number of files = 3\nFILE: A.\n.S19 suffix not found in file arg: B.hex.\n");
    EXPECT_EQ(dir.read("A.bin"), a16);
    EXPECT_FALSE(dir.exists("C.bin"));
}

TEST(several_files, lost_records_do_not_stop_the_run_but_fail_it) {
    harness::scratch_dir dir;
    dir.write("A.S19", dos_file({record(1, 0x1000, a16)}));
    dir.write("B.S19", small_file);
    auto r = convert(dir, {"A.S19", "B.S19"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "number of files = 2\nFILE: A.\n"
                     "Warning:  1 data record(s) after the last S9 record not written.\n"
                     "FILE: B.\n");
    EXPECT_EQ(dir.read("A.bin"), "");
    EXPECT_EQ(dir.read("B.bin"), a16);
}

// Every file is closed after use: more files than a process may hold open.
TEST(standard_streams, closed_or_broken_streams_never_cut_an_image) {
    // 3000 one-byte blocks, each with a stray half byte: about 120 KB of
    // warnings, more than the output buffer holds, so they are written while
    // the image is still being made.
    std::string text;
    char line[32];
    for (int address = 0x1000; address < 0x1000 + 3000; ++address) {
        std::snprintf(line, sizeof line, "S104%04XABCFF\n", address);
        text += line;
    }
    text += "S9030000FC\n";
    const std::string image(3000, '\xAB');
    harness::scratch_dir dir;
    dir.write("A.S19", text);
    std::string exe = harness::program("srec-bin");
    harness::run("/bin/sh", {"-c", "'" + exe + "' A.S19 | head -c 1 >/dev/null"}, dir.path());
    EXPECT_EQ(dir.read("A.bin"), image);
    harness::run("/bin/sh", {"-c", "rm A.bin; '" + exe + "' A.S19 <&- >&- 2>&-; echo $? >closed"},
                 dir.path());
    EXPECT_EQ(dir.read("closed"), "0\n");
    EXPECT_EQ(dir.read("A.bin"), image);
}

TEST(several_files, thousands_of_files) {
    harness::scratch_dir dir;
    const int count = 1500;
    std::vector<std::string> args;
    std::string expected_out = "number of files = " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) {
        std::string base = "f" + std::to_string(i);
        dir.write(base + ".S19", dos_file({record(1, static_cast<std::uint32_t>(i), a16),
                                           record(1, 0x800, b16), end_record}));
        args.push_back(base + ".S19");
        expected_out += "FILE: " + base + ".\n";
    }
    auto r = convert(dir, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected_out);
    for (int i : {0, 777, count - 1}) {
        std::string image = dir.read("f" + std::to_string(i) + ".bin");
        EXPECT_EQ(image, a16 + ff(static_cast<std::size_t>(0x800 - i - 16)) + b16);
    }
}

struct write_failure_case {
    const char *what;
    std::string input;
    std::string out;
    std::string err;
};

// The image goes to a device that refuses every byte.
TEST(write_failure, reported_by_the_step_that_wrote) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    std::vector<std::string> long_blocks;
    for (std::uint32_t i = 0; i < 80; ++i)
        long_blocks.push_back(record(3, i * 1024, pattern(1024, i)));
    long_blocks.push_back(end_record);
    const write_failure_case cases[] = {
        {"failure seen at closing", small_file, "fputc Failed in put_hex.\n", ""},
        {"failure in a long hole",
         dos_file({record(1, 0x0000, a16), record(3, 0x40000, a16), end_record}),
         "fputc Failed in fill.\n", "fputc: No space left on device\n"},
        {"failure in long data", dos_file(long_blocks), "fputc Failed in put_hex.\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        harness::scratch_dir dir;
        dir.write("PROG.S19", c.input);
        ASSERT_EQ(symlink("/dev/full", dir.file("PROG.bin").c_str()), 0);
        auto r = convert(dir, {"PROG.S19"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// A 64 MiB hole is written as it goes; the program's peak memory stays far
// below the size of the image.
TEST(large_hole, filled_without_holding_it) {
    harness::scratch_dir dir;
    const std::uint32_t far = 64u << 20;
    dir.write("PROG.S19", dos_file({record(3, far, b16), record(1, 0x0000, a16), end_record}));
    auto r = convert(dir, {"PROG.S19"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    std::string image = dir.read("PROG.bin");
    ASSERT_EQ(image.size(), far + 16);
    EXPECT_EQ(image.substr(0, 16), a16);
    EXPECT_EQ(image.substr(far), b16);
    EXPECT_EQ(static_cast<std::size_t>(std::count(image.begin() + 16, image.begin() + far, '\xFF')),
              far - 16);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 48 * 1024) << "peak resident kilobytes";
}

} // namespace
