// The option words before the file names: the image's name, fill, base and
// size at their edges, the notations of their values, bad values, and words
// after the first file name, which are file names.
#include "e2e.h"
#include "srec_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace srec;

namespace {

// Two blocks with different contents, so that an image with the blocks swapped would not compare
// equal.
const std::string a16 = pattern(16, 1), b16 = pattern(16, 2);
const std::string small_file = dos_file({record(1, 0x1000, a16), end_record});

// Lays out one input file for the run but does not add its name to the arguments. The caller puts
// it there at the place the case needs, and gives the same name here if it is not P.S19.
e2e::job converting(const std::vector<std::string> &args, const std::string &input,
                    const std::string &name = "P.S19") {
    return {.program = "srec-bin", .args = args, .extra = {{name, input}}};
}

std::string beyond(int line) {
    return "Error:  data beyond the image size in line " + std::to_string(line) + ".\n";
}

std::string below(int line) {
    return "Error:  data below the base address in line " + std::to_string(line) + ".\n";
}

// The parameter holds the whole case, the run and what is expected of it, so the suites below
// differ in their values alone.
class ImageOptions : public testing::TestWithParam<e2e::e2e_case> {};

TEST_P(ImageOptions, ImageMessagesAndStatus) {
    e2e::check(GetParam());
}

// Used for the parameterised suites, whose names may hold letters, digits and underscores; the
// loops further down are free to use names such as "$2000".
auto case_name = [](const auto &info) { return std::string(info.param.name); };

const std::string header = "S00600004844521B";

// The image covers the addresses from the base up to, but not including, base plus size. With
// 0xE000 and 8k that end is 0x10000: 16 bytes at 0xFFF0 just fit, while at 0xFFF1 they reach
// 0x10001 and stop the run. Room left behind the data is filled, so a size of 40 adds 24 bytes to
// the 16 of small_file. Without a base a second end record starts at address 0, which puts the
// block at 0x1000 far beyond a size of 16; with a base it starts there again.
INSTANTIATE_TEST_SUITE_P(
    BaseAndSize, ImageOptions,
    testing::Values(
        e2e::e2e_case{.name = "DataExactlyAtTheBase",
                      .run = converting({"--base", "0xE000", "P.S19"},
                                        dos_file({record(1, 0xE000, a16), end_record})),
                      .out = "",
                      .files = {{"P.bin", a16}}},
        e2e::e2e_case{.name = "GapFromTheBaseIsFilled",
                      .run = converting({"--base", "0xE000", "P.S19"},
                                        dos_file({record(1, 0xE010, a16), end_record})),
                      .out = "",
                      .files = {{"P.bin", ff(16) + a16}}},
        e2e::e2e_case{.name = "DataOneByteBelowTheBase",
                      .run = converting({"--base", "0xE000", "P.S19"},
                                        dos_file({header, record(1, 0xE100, b16),
                                                  record(1, 0xDFFF, a16), end_record})),
                      .out = below(3),
                      .status = 255},
        e2e::e2e_case{.name = "LastByteAtTheEndOfTheSize",
                      .run = converting({"--base", "0xE000", "--size", "8k", "P.S19"},
                                        dos_file({record(1, 0xFFF0, a16), record(1, 0xE000, b16),
                                                  end_record})),
                      .out = "",
                      .files = {{"P.bin", b16 + ff(0x2000 - 32) + a16}}},
        e2e::e2e_case{.name = "LastByteOneBeyondTheSize",
                      .run = converting({"--base", "0xE000", "--size", "8k", "P.S19"},
                                        dos_file({record(1, 0xE000, b16), record(1, 0xFFF1, a16),
                                                  end_record})),
                      .out = beyond(2),
                      .status = 255},
        e2e::e2e_case{.name = "RecordJustPastTheSize",
                      .run = converting({"--base", "0xE000", "--size", "8k", "P.S19"},
                                        dos_file({record(2, 0x10000, "\x01"),
                                                  record(1, 0xE000, b16), end_record})),
                      .out = beyond(1),
                      .status = 255},
        // An empty record at the very end only asks for the fill up to it.
        e2e::e2e_case{.name = "EmptyRecordAtTheEnd",
                      .run = converting({"--base", "0", "--size", "32", "P.S19"},
                                        dos_file({record(1, 0x0000, a16), record(1, 0x0020, ""),
                                                  end_record})),
                      .out = "",
                      .files = {{"P.bin", a16 + ff(16)}}},
        // Without a base the image starts at the lowest address, as always.
        e2e::e2e_case{.name = "SizeFromTheLowestAddress",
                      .run = converting({"--size", "40", "P.S19"}, small_file),
                      .out = "",
                      .files = {{"P.bin", a16 + ff(24)}}},
        e2e::e2e_case{.name = "SizeExactlyTheData",
                      .run = converting({"--size", "16", "P.S19"}, small_file),
                      .out = "",
                      .files = {{"P.bin", a16}}},
        e2e::e2e_case{.name = "SizeOneShortOfTheData",
                      .run = converting({"--size", "15", "P.S19"}, small_file),
                      .out = beyond(1),
                      .status = 255},
        e2e::e2e_case{
            .name = "SizeOfAFileWithoutData",
            .run = converting({"--size", "4", "--fill", "0", "P.S19"}, dos_file({end_record})),
            .out = "",
            .files = {{"P.bin", std::string(4, '\0')}}},
        e2e::e2e_case{.name = "BaseAtTheTopOfTheRange",
                      .run = converting({"--base", "0xFFFFFFFF", "P.S19"},
                                        dos_file({record(3, 0xFFFFFFFF, "\x5A"), end_record})),
                      .out = "",
                      .files = {{"P.bin", "\x5A"}}},
        // Each end record writes its image from the base again.
        e2e::e2e_case{.name = "SecondEndRecordStartsAtTheBase",
                      .run = converting({"--base", "0x1000", "P.S19"},
                                        dos_file({record(1, 0x1010, a16), end_record, end_record})),
                      .out = "",
                      .files = {{"P.bin", ff(16) + a16 + ff(16) + a16}}},
        e2e::e2e_case{.name = "SecondEndRecordBeyondTheSize",
                      .run = converting({"--size", "16", "P.S19"},
                                        dos_file({record(1, 0x1000, a16), end_record, end_record})),
                      .out = beyond(1),
                      .status = 255}),
    case_name);

// The first block ends at 0x1010 and the second starts at 0x1020, which leaves 16 bytes for the
// fill to show in.
const std::string two_blocks =
    dos_file({record(1, 0x1000, a16), record(1, 0x1020, b16), end_record});

// One fill value serves the gap before the data, the gap between blocks and the padding behind. In
// the third case $5a is the letter 'Z': the base 0x0FF0 lies 16 bytes before the first block, the
// size of 80 ends the image at 0x1040, and the data ends at 0x1030, so there are three runs of 16
// fill bytes around two blocks of 16.
INSTANTIATE_TEST_SUITE_P(
    Fill, ImageOptions,
    testing::Values(
        e2e::e2e_case{.name = "Zero",
                      .run = converting({"--fill", "0", "P.S19"}, two_blocks),
                      .out = "",
                      .files = {{"P.bin", a16 + std::string(16, '\0') + b16}}},
        e2e::e2e_case{.name = "FF",
                      .run = converting({"--fill", "0xFF", "P.S19"}, two_blocks),
                      .out = "",
                      .files = {{"P.bin", a16 + ff(16) + b16}}},
        e2e::e2e_case{
            .name = "InTheGapFromTheBaseAndThePadding",
            .run = converting({"--fill", "$5a", "--base", "0x0FF0", "--size", "80", "P.S19"},
                              two_blocks),
            .out = "",
            .files = {{"P.bin", std::string(16, 'Z') + a16 + std::string(16, 'Z') + b16 +
                                    std::string(16, 'Z')}}},
        // The overlap message names the fill in use.
        e2e::e2e_case{.name = "InTheOverlapMessage",
                      .run = converting({"--fill", "0", "P.S19"},
                                        dos_file({record(1, 0x1000, a16), record(1, 0x1008, b16),
                                                  end_record})),
                      .out = "\nError:  The current address overlaps the last used address.\n"
                             "\tAddresses must always increment forward!\n"
                             "\t (Holes are allowed and will be filled with '0x00'.\n"
                             "Current start block at: 0x00001008  End of last block at: "
                             "0x00001010.\n",
                      .status = 255}),
    case_name);

// A program at $E000 with its vectors at the top: the 8 KiB image of the
// EPROM that holds $E000-$FFFF.
TEST(ImageOptions, EpromImage) {
    // The 40 bytes of code end at 0xE028, and the 8 bytes at 0xFFF8 reach exactly to 0x10000, the
    // end of the 8 KiB.
    const std::string code = pattern(40, 7), vectors = pattern(8, 8);
    const std::string input =
        dos_file({header, record(1, 0xE000, code), record(1, 0xFFF8, vectors), end_record});
    // The hole between the two is 8192 - 40 - 8 = 8144 bytes.
    const std::string image = code + ff(0x2000 - 40 - 8) + vectors;
    // Checks the expected image itself before the program runs, so a slip in the sum above is not
    // mistaken for a fault of the converter.
    ASSERT_EQ(image.size(), 8192u);
    e2e::check({.name = "8k at $E000",
                .run = converting({"--base", "0xE000", "--size", "8k", "P.S19"}, input),
                .out = "",
                .files = {{"P.bin", image}}});
}

// Decimal, 0x and $ are accepted, in either case, and a k behind any of them multiplies by 1024.
// So 0x8k is 8 * 1024, and zeros in front, as in 0008k, do not change the value.
TEST(OptionValues, EveryNotationOfOneNumber) {
    // The block sits at 0xE000, so the first loop, which gives no base, and the second, which
    // gives 0xE000 itself, expect the same image.
    const std::string input = dos_file({record(1, 0xE000, a16), end_record});
    const std::string image = a16 + ff(0x2000 - 16);
    for (const char *size :
         {"8192", "0x2000", "0X2000", "$2000", "8k", "8K", "0x8k", "$8K", "0008k"}) {
        // The notation serves as the case's name, so a failure can tell which one was misread.
        e2e::check({.name = size,
                    .run = converting({"--size", size, "P.S19"}, input),
                    .out = "",
                    .files = {{"P.bin", image}}});
    }
    // Each of these is 57344, and 0x38k is 56 * 1024. A base read too high would put the data
    // below it, and one read too low would put fill in front of the data or push it beyond the
    // size.
    for (const char *base : {"57344", "0xE000", "0xe000", "$E000", "56k", "0x38k"}) {
        e2e::check({.name = base,
                    .run = converting({"--base", base, "--size", "8192", "P.S19"}, input),
                    .out = "",
                    .files = {{"P.bin", image}}});
    }
}

// Help and version end the reading of the options, and no file is looked at.
TEST(OptionValues, HelpAndVersionAmongTheOptions) {
    // The help word stands behind a good option and before a file that exists, so an image in the
    // folder would show that the run went on to convert.
    e2e::outcome help = e2e::run(converting({"--fill", "0", "-h", "P.S19"}, small_file));
    EXPECT_EQ(help.status, 0);
    // With a start position of 0, rfind looks for the text at the very beginning and nowhere else,
    // so the rest of the help may change freely.
    EXPECT_EQ(help.out.rfind("Usage:  srec-bin [OPTION]... FILE...\n", 0), 0u) << help.out;
    EXPECT_EQ(help.entries(), std::vector<std::string>{"P.S19"});
    // Neither x.bin nor P.bin may appear, although a valid output name was read before --version.
    e2e::outcome version = e2e::run(converting({"-o", "x.bin", "--version", "P.S19"}, small_file));
    EXPECT_EQ(version.status, 0);
    // TOOLS_VERSION is joined to the strings around it by the compiler and must therefore be
    // defined as a string literal.
    EXPECT_EQ(version.out, "srec-bin " TOOLS_VERSION
                           "\nCopyright (c) the crosstools authors; MIT licence, no warranty\n");
    EXPECT_EQ(version.entries(), std::vector<std::string>{"P.S19"});
}

// The value is kept as typed, because the message repeats it unchanged.
struct bad_value {
    const char *option;
    const char *text;
};

// A bad value gives status 1, as wrong usage does, whereas data that does not fit the image gives
// 255.
TEST(OptionValues, BadValuesStopBeforeAnyFile) {
    // The limits are 255 for the fill, 0xFFFFFFFF for the base and 0x100000000 for the size. So
    // 4194304k, which is exactly 0x100000000, is one too many for a base, while a size fails only
    // from the next step, 4194305k. Hex digits need their prefix, a k may stand once, and blanks
    // are not trimmed. The last number does not fit in 64 bits and must be refused, not wrapped
    // round to a smaller one.
    const bad_value cases[] = {
        {"--fill", "256"},
        {"--fill", "0x100"},
        {"--fill", "-1"},
        {"--fill", "0x"},
        {"--fill", "$"},
        {"--fill", ""},
        {"--fill", "1k"},
        {"--fill", "FF"},
        {"--base", "0x100000000"},
        {"--base", "4194304k"},
        {"--base", "E000"},
        {"--base", "0xE000h"},
        {"--base", "0x-1"},
        {"--size", "8kk"},
        {"--size", "4194305k"},
        {"--size", "0x100000001"},
        {"--size", "1.5k"},
        {"--size", " 8"},
        {"--size", "8 "},
        {"--size", "k"},
        {"-o", ""},
        {"--size", "99999999999999999999999"},
    };
    for (const bad_value &c : cases) {
        // With an empty value the line ends in the colon and a blank.
        std::string out = std::string("Error:  bad value for ") + c.option + ": " + c.text + "\n";
        // The input is a good one, so the option is the sole reason for the failure.
        e2e::check({.name = c.text,
                    .run = converting({c.option, c.text, "P.S19"}, small_file),
                    .out = out,
                    .status = 1});
    }
}

// The size is given twice and the later one counts: one byte at 0xFFFFFFFF makes an image of one
// byte. If the first size stayed in force, the image would have to be filled up to 4 GiB.
TEST(OptionValues, LargestValuesAreTaken) {
    // The values are read; the size is checked against the data.
    e2e::check({.name = "fill 255, base and size at their tops",
                .run = converting({"--fill", "255", "--base", "0xFFFFFFFF", "--size", "0x100000000",
                                   "--size", "1", "P.S19"},
                                  dos_file({record(3, 0xFFFFFFFF, "\x01"), end_record})),
                .out = "",
                .files = {{"P.bin", "\x01"}}});
}

// The option is the last word of the command, so nothing is left to be its value; the missing file
// name is not what the message complains about.
TEST(OptionValues, MissingValue) {
    for (const char *option : {"-o", "--fill", "--base", "--size"})
        e2e::check({.name = option,
                    .run = converting({option}, small_file),
                    .out = std::string("Error:  ") + option + " needs a value.\n",
                    .status = 1});
}

// Reading of options ends at the first word that is not a known option, or at a double dash, and
// the rest are files. Files are converted in turn and the first that can't be opened ends the run:
// P.bin from before --fill stays, with the default fill, and there is no message about the file
// named 0. In the --bogus case the failure comes first, so P.S19 is not converted. The line with
// the number of files appears for more than one file.
INSTANTIATE_TEST_SUITE_P(
    Words, ImageOptions,
    testing::Values(
        // A word after the first file name is a file name.
        e2e::e2e_case{
            .name = "OptionAfterAFileName",
            .run = converting({"P.S19", "--fill", "0"}, two_blocks),
            .out = "number of files = 3\nFILE: P.\nUnable to open file --fill for reading\n",
            .status = 1,
            .files = {{"P.bin", a16 + ff(16) + b16}}},
        e2e::e2e_case{.name = "FileNamedLikeAWord",
                      .run = converting({"-prog.s19"}, small_file, "-prog.s19"),
                      .out = "",
                      .files = {{"-prog.bin", a16}}},
        e2e::e2e_case{.name = "UnknownWordIsAFileName",
                      .run = converting({"--bogus", "P.S19"}, small_file),
                      .out = "number of files = 2\nUnable to open file --bogus for reading\n",
                      .status = 1},
        e2e::e2e_case{
            .name = "DoubleDashEndsTheOptions",
            .run = converting({"--fill", "0", "--", "--size.s19"}, two_blocks, "--size.s19"),
            .out = "",
            .files = {{"--size.bin", a16 + std::string(16, '\0') + b16}}},
        e2e::e2e_case{.name = "OptionsWithoutAFile",
                      .run = converting({"--fill", "0"}, small_file),
                      .out = "Usage:  @PROG@:  filename(s)\n",
                      .status = 1},
        e2e::e2e_case{.name = "DoubleDashAlone",
                      .run = converting({"--"}, small_file),
                      .out = "Usage:  @PROG@:  filename(s)\n",
                      .status = 1}),
    case_name);

// The name behind -o is taken as it stands, with no .bin added, and may lie in a folder that
// exists. It goes with one input, and two spellings of the same file, P.S19 and ./P.S19, count as
// one. The refused names end with status 1 and the usual message about opening for writing; for
// the input itself this keeps the source file from being replaced by its own image.
INSTANTIATE_TEST_SUITE_P(
    OutputName, ImageOptions,
    testing::Values(e2e::e2e_case{.name = "AnyName",
                                  .run = converting({"-o", "rom.v2.img", "P.S19"}, small_file),
                                  .out = "",
                                  .files = {{"rom.v2.img", a16}}},
                    e2e::e2e_case{.name = "InAnotherFolder",
                                  .run = {.program = "srec-bin",
                                          .args = {"-o", "out/rom.bin", "src/p.s19"},
                                          .extra = {{"src/p.s19", small_file}},
                                          .dirs = {"out"}},
                                  .out = "",
                                  .files = {{"out/rom.bin", a16}}},
                    e2e::e2e_case{.name = "SeveralInputs",
                                  .run = {.program = "srec-bin",
                                          .args = {"-o", "x.bin", "A.S19", "B.S19"},
                                          .extra = {{"A.S19", small_file}, {"B.S19", small_file}}},
                                  .out = "Error:  -o takes one input file.\n",
                                  .status = 1},
                    e2e::e2e_case{
                        .name = "OneInputNamedTwice",
                        .run = converting({"-o", "x.bin", "P.S19", "./P.S19"}, small_file),
                        .out = "",
                        .files = {{"x.bin", a16}}},
                    // Never in the place of its input, as no image is.
                    e2e::e2e_case{.name = "TheInputItself",
                                  .run = converting({"-o", "P.S19", "P.S19"}, small_file),
                                  .out = "Unable to open file P.S19 for writing\n",
                                  .status = 1},
                    e2e::e2e_case{.name = "AFolder",
                                  .run = {.program = "srec-bin",
                                          .args = {"-o", "out", "P.S19"},
                                          .extra = {{"P.S19", small_file}},
                                          .dirs = {"out"}},
                                  .out = "Unable to open file out for writing\n",
                                  .status = 1}),
    case_name);

} // namespace
