// Two inputs that would write one image stop the run before anything is
// written; one input named twice, by whatever name, is converted once.
#include "e2e.h"
#include "harness.h"
#include "srec_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using namespace srec;

namespace {

const std::string a16 = pattern(16, 1), b16 = pattern(16, 2);
const std::string file_a = dos_file({record(1, 0x1000, a16), end_record});
const std::string file_b = dos_file({record(1, 0x2000, b16), end_record});

std::string both_write(const std::string &first, const std::string &second,
                       const std::string &image) {
    return "Error:  " + first + " and " + second + " would both write " + image + ".\n";
}

class Collisions : public testing::TestWithParam<e2e::e2e_case> {};

TEST_P(Collisions, RefusedBeforeAnythingIsWritten) {
    e2e::check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Names, Collisions,
    testing::Values(
        // The name is cut at its first period.
        e2e::e2e_case{"SameStem",
                      {.program = "srec-bin",
                       .args = {"app.debug.s19", "app.release.s19"},
                       .extra = {{"app.debug.s19", file_a}, {"app.release.s19", file_b}}},
                      both_write("app.debug.s19", "app.release.s19", "app.bin"),
                      "",
                      1},
        // Nothing is written, not even the images of the inputs before them.
        e2e::e2e_case{"ThirdWithTheSecond",
                      {.program = "srec-bin",
                       .args = {"x.s19", "A.s19", "B.s19", "A.v2.srec"},
                       .extra = {{"x.s19", file_a},
                                 {"A.s19", file_a},
                                 {"B.s19", file_b},
                                 {"A.v2.srec", file_b}}},
                      both_write("A.s19", "A.v2.srec", "A.bin"),
                      "",
                      1},
        e2e::e2e_case{"ThroughTheFolderPart",
                      {.program = "srec-bin",
                       .args = {"d/a.s19", "d/../d/a.b.s19"},
                       .extra = {{"d/a.s19", file_a}, {"d/a.b.s19", file_b}}},
                      both_write("d/a.s19", "d/../d/a.b.s19", "d/a.bin"),
                      "",
                      1},
        e2e::e2e_case{"SameStemInOtherFolders",
                      {.program = "srec-bin",
                       .args = {"d/a.s19", "e/a.s19"},
                       .extra = {{"d/a.s19", file_a}, {"e/a.s19", file_b}}},
                      "number of files = 2\nFILE: d/a.\nFILE: e/a.\n",
                      "",
                      0,
                      {{"d/a.bin", a16}, {"e/a.bin", b16}}},
        // An input that is not there makes no image; it stops the run in its turn.
        e2e::e2e_case{
            "StemOfAMissingInput",
            {.program = "srec-bin", .args = {"A.s19", "A.x.s19"}, .extra = {{"A.s19", file_a}}},
            "number of files = 2\nFILE: A.\nUnable to open file A.x.s19 for reading\n",
            "",
            1,
            {{"A.bin", a16}}},
        // With -o there is one input and one image.
        e2e::e2e_case{"ChosenNameOfAnotherStem",
                      {.program = "srec-bin",
                       .args = {"-o", "B.bin", "A.s19"},
                       .extra = {{"A.s19", file_a}, {"B.s19", file_b}}},
                      "",
                      "",
                      0,
                      {{"B.bin", a16}}}),
    [](const auto &info) { return std::string(info.param.name); });

// An earlier image of the shared name stays exactly as it was.
TEST(Collisions, EarlierImageIsKept) {
    harness::scratch_dir dir;
    dir.write("A.s19", file_a);
    dir.write("A.x.s19", file_b);
    dir.write_earlier("A.bin", "earlier image\n");
    auto r = harness::run(harness::program("srec-bin"), {"A.s19", "A.x.s19"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, both_write("A.s19", "A.x.s19", "A.bin"));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"A.bin", "A.s19", "A.x.s19"}));
    EXPECT_EQ(dir.read("A.bin"), "earlier image\n");
    EXPECT_TRUE(dir.keeps_earlier_date("A.bin"));
}

TEST(Collisions, ThroughALinkToTheFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links cannot be made under Wine";
#else
    e2e::check({"link to the folder",
                {.program = "srec-bin",
                 .args = {"d/a.s19", "l/a.b.s19"},
                 .extra = {{"d/a.s19", file_a}, {"d/a.b.s19", file_b}},
                 .links = {{"l", "d"}}},
                both_write("d/a.s19", "l/a.b.s19", "d/a.bin"),
                "",
                1});
#endif
}

// Whether the scratch folder's file system tells names apart by case.
bool folder_ignores_case() {
    harness::scratch_dir dir;
    dir.write("probe", "");
    return dir.exists("PROBE");
}

// A.bin and a.bin are one file where the file system ignores case (Windows,
// and macOS by default), and two where it does not.
TEST(Collisions, NamesDifferingInCase) {
    e2e::job j{.program = "srec-bin",
               .args = {"A.s19", "a.x.s19"},
               .extra = {{"A.s19", file_a}, {"a.x.s19", file_b}}};
    if (folder_ignores_case())
        e2e::check({"case ignored", j, both_write("A.s19", "a.x.s19", "A.bin"), "", 1});
    else
        e2e::check({"case kept",
                    j,
                    "number of files = 2\nFILE: A.\nFILE: a.\n",
                    "",
                    0,
                    {{"A.bin", a16}, {"a.bin", b16}}});
}

INSTANTIATE_TEST_SUITE_P(SameInput, Collisions,
                         testing::Values(
                             // As a shell glob may give it: converted once, as the only file.
                             e2e::e2e_case{"NamedTwice",
                                           {.program = "srec-bin",
                                            .args = {"A.s19", "A.s19"},
                                            .extra = {{"A.s19", file_a}}},
                                           "",
                                           "",
                                           0,
                                           {{"A.bin", a16}}},
                             e2e::e2e_case{"ByAnotherPath",
                                           {.program = "srec-bin",
                                            .args = {"d/A.s19", "d/../d/A.s19", "./d/A.s19"},
                                            .extra = {{"d/A.s19", file_a}}},
                                           "",
                                           "",
                                           0,
                                           {{"d/A.bin", a16}}},
                             e2e::e2e_case{"AmongOthers",
                                           {.program = "srec-bin",
                                            .args = {"A.s19", "B.s19", "A.s19"},
                                            .extra = {{"A.s19", file_a}, {"B.s19", file_b}}},
                                           "number of files = 2\nFILE: A.\nFILE: B.\n",
                                           "",
                                           0,
                                           {{"A.bin", a16}, {"B.bin", b16}}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The first name counts: the second name of the same file makes no image.
TEST(Collisions, SameInputThroughAHardLink) {
    harness::scratch_dir dir;
    dir.write("A.s19", file_a);
    std::error_code failed;
    std::filesystem::create_hard_link(harness::fs_path(dir.file("A.s19")),
                                      harness::fs_path(dir.file("B.s19")), failed);
    if (failed) GTEST_SKIP() << "no hard links here: " << failed.message();
    auto r = harness::run(harness::program("srec-bin"), {"B.s19", "A.s19"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"A.s19", "B.bin", "B.s19"}));
    EXPECT_EQ(dir.read("B.bin"), a16);
}

TEST(Collisions, SameInputThroughASymbolicLink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links cannot be made under Wine";
#else
    e2e::check({"link to the input",
                {.program = "srec-bin",
                 .args = {"A.s19", "L.s19"},
                 .extra = {{"A.s19", file_a}},
                 .links = {{"L.s19", "A.s19"}}},
                "",
                "",
                0,
                {{"A.bin", a16}}});
#endif
}

} // namespace
