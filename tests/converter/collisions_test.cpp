// Two inputs that would write one image stop the run before anything is
// written; one input named twice, by whatever name, is converted once.
#include "e2e.h"
#include "host.h"
#include "srec_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace srec;

namespace {

// Runs srec-bin on inputs whose image names clash, or that turn out to be one file, and checks the
// messages and the images. Two small inputs with different data serve nearly all cases, so an
// image's bytes tell which input it was made from. Most cases are rows of data for one
// parameterized test, while those that depend on the system or look at the folder itself are tests
// of their own. Together they fix two rules: a file named again is dropped, and two different
// files with one image name stop the run.
const std::string a16 = pattern(16, 1), b16 = pattern(16, 2);
// The only data lie at 0x1000, yet the expected image is just the 16 bytes of a16: an image starts
// at its lowest address, not at 0.
const std::string file_a = dos_file({record(1, 0x1000, a16), end_record});
const std::string file_b = dos_file({record(1, 0x2000, b16), end_record});

// The inputs appear as they were typed and in command-line order. The image is named after the
// first of them: "d/a.s19" with "d/../d/a.b.s19" gives d/a.bin, not d/../d/a.bin.
std::string both_write(const std::string &first, const std::string &second,
                       const std::string &image) {
    return "Error:  " + first + " and " + second + " would both write " + image + ".\n";
}

class Collisions : public testing::TestWithParam<e2e::e2e_case> {};

// The rows of the SameInput table further down run through this test too, and they expect a
// conversion. What must happen is decided by the case's data, not by the name of the test.
TEST_P(Collisions, RefusedBeforeAnythingIsWritten) {
    e2e::check(GetParam());
}

// The image name is the folder part plus the name up to its first period, so app.debug.s19 and
// app.release.s19 both give app.bin, while d/a.s19 and e/a.s19 stay apart. A.v2.srec clashes with
// A.s19 although B.s19 stands between them, so inputs are compared with all earlier ones, not just
// with their neighbour. In the -o case B.s19 lies in the folder but isn't on the command line, so
// writing B.bin is no clash.
INSTANTIATE_TEST_SUITE_P(
    Names, Collisions,
    testing::Values(
        // The name is cut at its first period.
        e2e::e2e_case{.name = "SameStem",
                      .run = {.program = "srec-bin",
                              .args = {"app.debug.s19", "app.release.s19"},
                              .extra = {{"app.debug.s19", file_a}, {"app.release.s19", file_b}}},
                      .out = both_write("app.debug.s19", "app.release.s19", "app.bin"),
                      .status = 1},
        // Nothing is written, not even the images of the inputs before them.
        e2e::e2e_case{.name = "ThirdWithTheSecond",
                      .run = {.program = "srec-bin",
                              .args = {"x.s19", "A.s19", "B.s19", "A.v2.srec"},
                              .extra = {{"x.s19", file_a},
                                        {"A.s19", file_a},
                                        {"B.s19", file_b},
                                        {"A.v2.srec", file_b}}},
                      .out = both_write("A.s19", "A.v2.srec", "A.bin"),
                      .status = 1},
        e2e::e2e_case{.name = "ThroughTheFolderPart",
                      .run = {.program = "srec-bin",
                              .args = {"d/a.s19", "d/../d/a.b.s19"},
                              .extra = {{"d/a.s19", file_a}, {"d/a.b.s19", file_b}}},
                      .out = both_write("d/a.s19", "d/../d/a.b.s19", "d/a.bin"),
                      .status = 1},
        e2e::e2e_case{.name = "SameStemInOtherFolders",
                      .run = {.program = "srec-bin",
                              .args = {"d/a.s19", "e/a.s19"},
                              .extra = {{"d/a.s19", file_a}, {"e/a.s19", file_b}}},
                      .out = "number of files = 2\nFILE: d/a.\nFILE: e/a.\n",
                      .files = {{"d/a.bin", a16}, {"e/a.bin", b16}}},
        // An input that is not there makes no image; it stops the run in its turn.
        e2e::e2e_case{
            .name = "StemOfAMissingInput",
            .run = {.program = "srec-bin",
                    .args = {"A.s19", "A.x.s19"},
                    .extra = {{"A.s19", file_a}}},
            .out = "number of files = 2\nFILE: A.\nUnable to open file A.x.s19 for reading\n",
            .status = 1,
            .files = {{"A.bin", a16}}},
        // With -o there is one input and one image.
        e2e::e2e_case{.name = "ChosenNameOfAnotherStem",
                      .run = {.program = "srec-bin",
                              .args = {"-o", "B.bin", "A.s19"},
                              .extra = {{"A.s19", file_a}, {"B.s19", file_b}}},
                      .out = "",
                      .files = {{"B.bin", a16}}}),
    [](const auto &info) { return std::string(info.param.name); });

// An earlier image of the shared name stays exactly as it was.
TEST(Collisions, EarlierImageIsKept) {
    // Uses e2e::run directly, because the folder and the earlier image are examined after the run.
    e2e::outcome r = e2e::run({.program = "srec-bin",
                               .args = {"A.s19", "A.x.s19"},
                               .extra = {{"A.s19", file_a}, {"A.x.s19", file_b}},
                               .earlier = {{"A.bin", "earlier image\n"}}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, both_write("A.s19", "A.x.s19", "A.bin"));
    // The earlier image and the two inputs, and nothing else: a temporary file left by the refused
    // run would show up here.
    EXPECT_EQ(r.entries(), (std::vector<std::string>{"A.bin", "A.s19", "A.x.s19"}));
    // Had the image been opened for writing before the clash was found, it would now be empty or
    // hold a16.
    EXPECT_EQ(r.file("A.bin"), "earlier image\n");
    EXPECT_TRUE(r.keeps_earlier("A.bin"));
}

// l leads to d, so l/a.b.s19 would be written to l/a.bin, which is the same file as d/a.bin.
// Comparing the two names as text would miss this clash, and the second image would replace the
// first.
TEST(Collisions, ThroughALinkToTheFolder) {
    SKIP_WITHOUT(host::need::symbolic_links);
    e2e::check({.name = "link to the folder",
                .run = {.program = "srec-bin",
                        .args = {"d/a.s19", "l/a.b.s19"},
                        .extra = {{"d/a.s19", file_a}, {"d/a.b.s19", file_b}},
                        .links = {{"l", "d"}}},
                .out = both_write("d/a.s19", "l/a.b.s19", "d/a.bin"),
                .status = 1});
}

// A.bin and a.bin are one file where the file system ignores case (Windows,
// and macOS by default), and two where it does not.
TEST(Collisions, NamesDifferingInCase) {
    // The input names differ in more than case, so both files can exist in one folder on either
    // kind of system. Only the image names, A.bin and a.bin, can fall together.
    e2e::job j{.program = "srec-bin",
               .args = {"A.s19", "a.x.s19"},
               .extra = {{"A.s19", file_a}, {"a.x.s19", file_b}}};
    // One job with two right answers, chosen by the file system the test runs on. Where case is
    // kept, the different data of a16 and b16 show that each image came from its own input.
    if (host::names_ignore_case())
        e2e::check({.name = "case ignored",
                    .run = j,
                    .out = both_write("A.s19", "a.x.s19", "A.bin"),
                    .status = 1});
    else
        e2e::check({.name = "case kept",
                    .run = j,
                    .out = "number of files = 2\nFILE: A.\nFILE: a.\n",
                    .files = {{"A.bin", a16}, {"a.bin", b16}}});
}

// Repeats have to be dropped before image names are compared, or A.s19 would clash with itself
// over A.bin. The count is taken after that: A, B, A is announced as 2 files, and A, A leaves a
// single file, for which no count or FILE line is printed.
INSTANTIATE_TEST_SUITE_P(SameInput, Collisions,
                         testing::Values(
                             // As a shell glob may give it: converted once, as the only file.
                             e2e::e2e_case{.name = "NamedTwice",
                                           .run = {.program = "srec-bin",
                                                   .args = {"A.s19", "A.s19"},
                                                   .extra = {{"A.s19", file_a}}},
                                           .out = "",
                                           .files = {{"A.bin", a16}}},
                             e2e::e2e_case{.name = "ByAnotherPath",
                                           .run = {.program = "srec-bin",
                                                   .args = {"d/A.s19", "d/../d/A.s19", "./d/A.s19"},
                                                   .extra = {{"d/A.s19", file_a}}},
                                           .out = "",
                                           .files = {{"d/A.bin", a16}}},
                             e2e::e2e_case{.name = "AmongOthers",
                                           .run = {.program = "srec-bin",
                                                   .args = {"A.s19", "B.s19", "A.s19"},
                                                   .extra = {{"A.s19", file_a}, {"B.s19", file_b}}},
                                           .out = "number of files = 2\nFILE: A.\nFILE: B.\n",
                                           .files = {{"A.bin", a16}, {"B.bin", b16}}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The first name counts: the second name of the same file makes no image.
TEST(Collisions, SameInputThroughAHardLink) {
    // The two names would give different images, B.bin and A.bin, so there is no clash to find.
    // Only the identity of the file behind them shows that the second is a repeat.
    e2e::outcome r = e2e::run({.program = "srec-bin",
                               .args = {"B.s19", "A.s19"},
                               .extra = {{"A.s19", file_a}},
                               .hard_links = {{"B.s19", "A.s19"}}});
    EXPECT_EQ(r.status, 0);
    // One input is left after the repeat is dropped, so the output is that of a single file: none.
    EXPECT_EQ(r.out, "");
    // B.bin is there because B.s19 came first on the command line, and the missing A.bin shows
    // that the second name was passed over.
    EXPECT_EQ(r.entries(), (std::vector<std::string>{"A.s19", "B.bin", "B.s19"}));
    EXPECT_EQ(r.file("B.bin"), a16);
}

// Here the file itself comes first and the link second. The link has to be followed to see that
// both are one input; taken by its own name it would make a second image, L.bin.
TEST(Collisions, SameInputThroughASymbolicLink) {
    SKIP_WITHOUT(host::need::symbolic_links);
    e2e::check({.name = "link to the input",
                .run = {.program = "srec-bin",
                        .args = {"A.s19", "L.s19"},
                        .extra = {{"A.s19", file_a}},
                        .links = {{"L.s19", "A.s19"}}},
                .out = "",
                .files = {{"A.bin", a16}}});
}

} // namespace
