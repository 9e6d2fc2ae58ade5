// What a release is made of: the VS Code extension carries the programs'
// version, and CHANGELOG.md becomes the Debian package's changelog.
#include "harness.h"
#include "host.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// Ties the version in the extension's package.json to TOOLS_VERSION, so raising one without the
// other fails here.
TEST(Release, ExtensionHasTheProgramsVersion) {
    std::string manifest =
        harness::read_file(std::string(SOURCE_DIR) + "/contrib/vscode/package.json");
    // The match holds iterators into manifest, not copies, so that string must stay alive and
    // unchanged until version[1] has been read.
    std::smatch version;
    // The search takes the first "version" key in the text at any depth, and the pattern wants
    // exactly one space after the colon.
    ASSERT_TRUE(std::regex_search(manifest, version, std::regex("\"version\": \"([^\"]*)\"")));
    EXPECT_EQ(version[1].str(), TOOLS_VERSION);
}

// Each test gets its own fixture, and so its own scratch folder: convert() writes the input there
// and runs the script, and the test then reads "changelog" back through dir_.
class DebianChangelog : public ::testing::Test {
  protected:
    void SetUp() override { SKIP_WITHOUT(host::need::debian_packaging); }

    // Runs the changelog script on markdown for a package of version.
    harness::run_result convert(const std::string &markdown, const std::string &version) {
        dir_.write("CHANGELOG.md", markdown);
        // CHANGELOG and OUTPUT are relative names, which works because the script runs inside the
        // scratch folder. The -D definitions have to come before -P, or CMake does not pass them
        // to the script as variables.
        return harness::run(CMAKE_COMMAND,
                            {"-DCHANGELOG=CHANGELOG.md", "-DOUTPUT=changelog", "-DPACKAGE=tools",
                             "-DVERSION=" + version, "-DMAINTAINER=A Person <a@example.org>", "-P",
                             std::string(SOURCE_DIR) + "/cmake/debian_changelog.cmake"},
                            dir_.path());
    }

    harness::scratch_dir dir_;
};

// Sections up to the package's version, newest first, entries and their
// continuation lines kept, ';' and brackets kept, the rest left out; the
// weekdays worked out by hand (29 February 2024 a Thursday, 1 January 2023
// a Sunday).
TEST_F(DebianChangelog, TakesTheSectionsUpToThePackagesVersion) {
    // The versions are chosen so that comparing them as text would fail: "1.10.0" sorts before
    // "1.9.0", and the older section would be dropped as too new. The ';' and brackets matter
    // because CMake gives them meaning when it splits lists.
    harness::run_result r = convert("# Changelog\n"
                                    "\n"
                                    "Text before the sections.\n"
                                    "\n"
                                    "## 2.0.0 (unreleased)\n"
                                    "\n"
                                    "- Not yet in the package.\n"
                                    "\n"
                                    "## 1.10.0 (2024-02-29)\n"
                                    "\n"
                                    "- One entry; with [brackets] and a\n"
                                    "  continuation line.\n"
                                    "- Another.\n"
                                    "\n"
                                    "## 1.9.0 (2023-01-01)\n"
                                    "\n"
                                    "- The first.\n",
                                    "1.10.0");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(dir_.read("changelog"),
              "tools (1.10.0) unstable; urgency=medium\n"
              "\n"
              "  * One entry; with [brackets] and a\n"
              "    continuation line.\n"
              "  * Another.\n"
              "\n"
              " -- A Person <a@example.org>  Thu, 29 Feb 2024 12:00:00 +0000\n"
              "\n"
              "tools (1.9.0) unstable; urgency=medium\n"
              "\n"
              "  * The first.\n"
              "\n"
              " -- A Person <a@example.org>  Sun, 01 Jan 2023 12:00:00 +0000\n");
}

TEST_F(DebianChangelog, AnUnreleasedVersionIsMarkedSo) {
    harness::run_result r = convert("## 2.0.0 (unreleased)\n\n- New.\n", "2.0.0");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // rfind from position 0 can match only at the very start, so 0 means the file begins with this
    // text. The text stops before the date, as an unreleased heading gives none to expect.
    EXPECT_EQ(dir_.read("changelog")
                  .rfind("tools (2.0.0) UNRELEASED; urgency=medium\n\n  * New.\n\n"
                         " -- A Person <a@example.org>  ",
                         0),
              0u)
        << dir_.read("changelog");
}

TEST_F(DebianChangelog, APackageVersionWithoutItsSectionStopsTheBuild) {
    // An older section alone is not enough: the script must fail, name the missing heading on
    // stderr and leave no output file behind.
    harness::run_result r = convert("## 1.0.0 (2024-01-01)\n\n- Old.\n", "1.1.0");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("no section \"## 1.1.0 (...)\""), std::string::npos) << r.err;
    EXPECT_FALSE(dir_.exists("changelog"));
}

} // namespace
