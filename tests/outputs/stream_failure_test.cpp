// A listing or a message that cannot be written is a failed run: the
// programs stop with status 255, say why on standard error and leave no new
// object or image. Only a closed pipe (the reader, such as head, took what
// it wanted) is no failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e.h"
#include "harness.h"
#include "host.h"
#include "live_run.h"
#include "srecord.h"

namespace {

const std::string earlier = "earlier output\n";

// Comment lines: a listing of about 10 kB, an object of one record.
std::string long_listing_source() {
    std::string text = " nop\n";
    for (int i = 0; i < 400; ++i)
        text += "* a comment line that the listing shows\n";
    return text;
}

// Records of an odd number of digits: a warning of 40 bytes each, and an
// image of a byte each; their counts are wrong, so they are read unchecked
// (unchecked_args).
std::string warning_records(int count) {
    std::string text;
    char line[32];
    for (int address = 0; address < count; ++address) {
        std::snprintf(line, sizeof line, "S104%04XABCFF\r\n", address);
        text += line;
    }
    return text + "S9030000FC\r\n";
}

const std::vector<std::string> unchecked_args = {"--ignore-checksums", "p.s19"};

struct stream_case {
    const char *name;
    std::string program;
    std::vector<std::string> args;
    std::string input; // the name args give first
    std::string input_bytes;
    std::string output; // the object or image
    // The shell's redirection of the program's streams, or its limit.
    std::string shell;
    std::string err; // exact standard error, when it can be read
    std::vector<std::string> left;
};

void PrintTo(const stream_case &c, std::ostream *os) {
    *os << c.name;
}

class FailedStandardStream : public testing::TestWithParam<stream_case> {};

TEST_P(FailedStandardStream, StopsTheRunAndLeavesTheEarlierOutput) {
    SKIP_WITHOUT(host::need::posix_shell, host::need::full_device, host::need::file_size_limit);
    const stream_case &c = GetParam();
    e2e::job j{.program = c.program,
               .args = c.args,
               .extra = {{c.input, c.input_bytes}},
               .earlier = {{c.output, earlier}},
               .through = {"/bin/sh", "-c", c.shell + " \"$0\" \"$@\""}};
    e2e::outcome r = e2e::run(j);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.entries(), c.left);
    EXPECT_TRUE(r.keeps_earlier(c.output));
}

const std::string source = long_listing_source();
const std::string records = warning_records(100);

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedStandardStream,
    testing::Values(
        stream_case{.name = "ListingOnAFullDisk",
                    .program = "asm-a",
                    .args = {"p.asm"},
                    .input = "p.asm",
                    .input_bytes = source,
                    .output = "p.s19",
                    .shell = "exec >/dev/full",
                    .err = "asm-a: Error writing listing: No space left on device\n",
                    .left = {"p.asm", "p.s19"}},
        // The object itself is far below the limit.
        stream_case{.name = "ListingPastTheFileSizeLimit",
                    .program = "asm-b",
                    .args = {"p.asm", "-", "nocre"},
                    .input = "p.asm",
                    .input_bytes = source,
                    .output = "p.s19",
                    .shell = "ulimit -f 2 && exec >listing.txt",
                    .err = "asm-b: Error writing listing: File too large\n",
                    .left = {"listing.txt", "p.asm", "p.s19"}},
        // The report goes to the stream that failed: only the status tells.
        stream_case{.name = "DiagnosticsOnAFullDisk",
                    .program = "asm-a",
                    .args = {"p.asm", "-", "gnu", "nol"},
                    .input = "p.asm",
                    .input_bytes = " ldaa 5,y\n",
                    .output = "p.s19",
                    .shell = "exec 2>/dev/full",
                    .err = "",
                    .left = {"p.asm", "p.s19"}},
        stream_case{.name = "MessagesOnAFullDisk",
                    .program = "srec-bin",
                    .args = unchecked_args,
                    .input = "p.s19",
                    .input_bytes = records,
                    .output = "p.bin",
                    .shell = "exec >/dev/full",
                    .err = "srec-bin: Unable to write standard output: No space left on device\n",
                    .left = {"p.bin", "p.s19"}},
        // A hole of 256 kB fails at the file size limit: its system error
        // cannot be written either.
        stream_case{.name = "SystemErrorOnAFullDisk",
                    .program = "srec-bin",
                    .args = {"p.s19"},
                    .input = "p.s19",
                    .input_bytes = srecord::record(1, 0, "ab") + "\r\n" +
                                   srecord::record(3, 0x40000, "cd") + "\r\nS9030000FC\r\n",
                    .output = "p.bin",
                    .shell = "ulimit -f 2 && exec 2>/dev/full",
                    .err = "",
                    .left = {"p.bin", "p.s19"}},
        stream_case{.name = "MessagesPastTheFileSizeLimit",
                    .program = "srec-bin",
                    .args = unchecked_args,
                    .input = "p.s19",
                    .input_bytes = records,
                    .output = "p.bin",
                    .shell = "ulimit -f 2 && exec >messages.txt",
                    .err = "srec-bin: Unable to write standard output: File too large\n",
                    .left = {"messages.txt", "p.bin", "p.s19"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A pipe that is full fails the write at once when its writer may not wait.
TEST(FailedStandardStream, FullPipe) {
    SKIP_WITHOUT(host::need::nonblocking_pipes);
    struct program_case {
        const char *program;
        std::vector<std::string> args;
        std::string input, input_bytes, output, err;
    };
    std::string big_source;
    for (int i = 0; i < 4000; ++i)
        big_source += "* a comment line that the listing shows\n";
    const std::string many_warnings = warning_records(4000);
    const program_case cases[] = {
        {"asm-a",
         {"p.asm"},
         "p.asm",
         big_source,
         "p.s19",
         "asm-a: Error writing listing: Resource temporarily unavailable\n"},
        {"srec-bin", unchecked_args, "p.s19", many_warnings, "p.bin",
         "srec-bin: Unable to write standard output: Resource temporarily unavailable\n"},
    };
    for (const program_case &c : cases) {
        SCOPED_TRACE(c.program);
        const e2e::job j{.extra = {{c.input, c.input_bytes}}, .earlier = {{c.output, earlier}}};
        harness::scratch_dir dir;
        e2e::set_up(dir, j);
        live::options full_pipe;
        full_pipe.nonblocking_output = true;
        live::run run(harness::program(c.program), c.args, dir.path(), full_pipe);
        EXPECT_EQ(run.finish_unread(), 255);
        EXPECT_EQ(run.err(), c.err);
        e2e::outcome left = e2e::contents(dir, j);
        std::vector<std::string> expected = {c.input, c.output};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left.entries(), expected);
        EXPECT_TRUE(left.keeps_earlier(c.output));
    }
}

} // namespace
