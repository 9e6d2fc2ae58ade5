// The manual pages: they render without a single groff warning, man reads
// them from the source tree and installed under share/man/man1 (asm-b's
// page leading to the assemblers' page), and they name exactly the option
// words the programs accept.
#include "e2e.h"
#include "harness.h"
#include "host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string man_dir = std::string(SOURCE_DIR) + "/man";

class Manual : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_WITHOUT(host::need::manual_rendering);
        groff_ = harness::find_tool("groff");
        if (groff_.empty()) GTEST_SKIP() << "groff is not installed";
    }

    // Renders page (a path relative to cwd) as plain text for a terminal,
    // with every warning switched on; the warnings must be none.
    std::string render(const std::string &page, const std::string &cwd) {
        harness::run_result r =
            harness::run(groff_, {"-man", "-Tutf8", "-ww", "-P-cbou", page}, cwd);
        EXPECT_EQ(r.status, 0) << page;
        EXPECT_EQ(r.err, "") << page;
        EXPECT_NE(r.out.find("NAME"), std::string::npos) << page << " rendered as:\n" << r.out;
        return r.out;
    }

    std::string groff_;
};

TEST_F(Manual, PagesRenderWithoutWarnings) {
    for (const char *page : {"asm-a.1", "srec-bin.1"}) {
        SCOPED_TRACE(page);
        render(page, man_dir);
    }
}

// man -l reads each page from the source tree as README says, from its top
// folder; asm-b's page is a link to the assemblers' page.
TEST_F(Manual, ManReadsEachPageFromTheSourceTree) {
    std::string man = harness::find_tool("man");
    if (man.empty()) GTEST_SKIP() << "man is not installed";
    std::map<std::string, std::string> shown;
    for (const char *page : {"asm-a.1", "asm-b.1", "srec-bin.1"}) {
        SCOPED_TRACE(page);
        harness::run_result r =
            harness::run(man, {"--warnings", "-l", std::string("man/") + page}, SOURCE_DIR);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        shown[page] = r.out;
    }
    EXPECT_NE(shown["asm-a.1"].find("ASM-A(1)"), std::string::npos) << shown["asm-a.1"];
    EXPECT_NE(shown["srec-bin.1"].find("SREC-BIN(1)"), std::string::npos) << shown["srec-bin.1"];
    EXPECT_EQ(shown["asm-b.1"], shown["asm-a.1"]);
}

// Installed compressed, without a time stamp in the gzip header, asm-b's
// page a relative link to the assemblers' page; man finds each by name.
TEST_F(Manual, InstallPutsThePagesUnderShareMan) {
    std::string gzip = harness::find_tool("gzip");
    ASSERT_FALSE(gzip.empty());
    harness::scratch_dir prefix;
    harness::run_result r =
        harness::run(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", prefix.path()}, BUILD_DIR);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char *page : {"asm-a.1", "srec-bin.1"}) {
        SCOPED_TRACE(page);
        std::string installed = prefix.file(std::string("share/man/man1/") + page + ".gz");
        ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(installed)));
        harness::run_result unpacked = harness::run(gzip, {"-dc", installed}, prefix.path());
        EXPECT_EQ(unpacked.status, 0) << unpacked.err;
        EXPECT_EQ(unpacked.out, harness::read_file(man_dir + "/" + page));
        // Bytes 4 to 7 of a gzip header hold the time stamp.
        EXPECT_EQ(harness::read_file(installed).substr(4, 4), std::string(4, '\0'));
    }
    EXPECT_EQ(std::filesystem::read_symlink(prefix.file("share/man/man1/asm-b.1.gz")),
              std::filesystem::path("asm-a.1.gz"));

    std::string man = harness::find_tool("man");
    if (man.empty()) GTEST_SKIP() << "man is not installed";
    std::string man_path = prefix.file("share/man");
    harness::run_result a = harness::run(man, {"-M", man_path, "asm-a"}, prefix.path());
    harness::run_result b = harness::run(man, {"-M", man_path, "asm-b"}, prefix.path());
    harness::run_result s = harness::run(man, {"-M", man_path, "srec-bin"}, prefix.path());
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.out.find("ASM-A(1)"), std::string::npos) << a.out;
    EXPECT_EQ(b.out, a.out);
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("SREC-BIN(1)"), std::string::npos) << s.out;
}

// The option entries of a page: the word of every tagged paragraph in its
// OPTIONS section.
std::set<std::string> documented_options(const std::string &page) {
    std::set<std::string> words;
    bool in_options = false, tagged = false;
    for (const std::string &line : harness::lines(harness::read_file(man_dir + "/" + page))) {
        if (line.rfind(".SH", 0) == 0) in_options = line == ".SH OPTIONS";
        if (!in_options) continue;
        if (tagged && line.rfind(".B ", 0) == 0) words.insert(line.substr(3));
        // A word with a part to fill in, its fonts alternating: the pieces
        // joined, the font changes dropped ("d=NAME[=VALUE]").
        if (tagged && line.rfind(".BI ", 0) == 0) {
            std::string word;
            for (std::size_t i = 4; i < line.size(); ++i) {
                if (line.compare(i, 2, "\\f") == 0) {
                    i += 2;
                } else if (line[i] != ' ') {
                    word += line[i];
                }
            }
            words.insert(word);
        }
        tagged = line == ".TP";
    }
    return words;
}

TEST(ManualOptions, AssemblerPageNamesTheValidOptionWords) {
    e2e::outcome r = e2e::run({});
    ASSERT_EQ(r.status, 1);
    // The list and its indented continuation lines.
    std::set<std::string> valid;
    const std::string lead = "Valid options are:";
    bool in_list = false;
    for (const std::string &line : harness::lines(r.out)) {
        if (line.rfind(lead, 0) == 0) {
            in_list = true;
        } else if (!in_list || line.rfind(" ", 0) != 0) {
            in_list = false;
            continue;
        }
        std::istringstream words(line.rfind(lead, 0) == 0 ? line.substr(lead.size()) : line);
        for (std::string w; words >> w;)
            valid.insert(w);
    }
    ASSERT_FALSE(valid.empty()) << r.out;
    EXPECT_EQ(documented_options("asm-a.1"), valid);
}

} // namespace
