// The manual pages: they render without a single groff warning, install
// under share/man/man1 (asm-b's page leading to the assemblers' page), and
// name exactly the option words the programs accept.
#include "e2e.h"
#include "harness.h"
#include "host.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// asm-b.1 is a .so link that man resolves from the root of the tree the
// pages are installed in; laid out that way it renders the assemblers' page.
TEST_F(Manual, AsmBPageLeadsToTheAssemblersPage) {
    harness::scratch_dir tree;
    std::filesystem::create_directory(harness::fs_path(tree.file("man1")));
    for (const char *page : {"asm-a.1", "asm-b.1"})
        tree.write(std::string("man1/") + page, harness::read_file(man_dir + "/" + page));
    std::string b = render("man1/asm-b.1", tree.path());
    EXPECT_EQ(b, render("man1/asm-a.1", tree.path()));
    EXPECT_NE(b.find("asm-b"), std::string::npos);
}

TEST_F(Manual, InstallPutsThePagesUnderShareMan) {
    harness::scratch_dir prefix;
    harness::run_result r =
        harness::run(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", prefix.path()}, BUILD_DIR);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char *page : {"asm-a.1", "asm-b.1", "srec-bin.1"}) {
        SCOPED_TRACE(page);
        std::string installed = std::string("share/man/man1/") + page;
        ASSERT_TRUE(prefix.exists(installed));
        EXPECT_EQ(prefix.read(installed), harness::read_file(man_dir + "/" + page));
    }
    render("man1/asm-b.1", prefix.file("share/man"));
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
        tagged = line == ".TP";
    }
    return words;
}

TEST(ManualOptions, AssemblerPageNamesTheValidOptionWords) {
    e2e::outcome r = e2e::run({});
    ASSERT_EQ(r.status, 1);
    std::set<std::string> valid;
    const std::string lead = "Valid options are:";
    for (const std::string &line : harness::lines(r.out)) {
        if (line.rfind(lead, 0) != 0) continue;
        std::istringstream words(line.substr(lead.size()));
        for (std::string w; words >> w;)
            valid.insert(w);
    }
    ASSERT_FALSE(valid.empty()) << r.out;
    EXPECT_EQ(documented_options("asm-a.1"), valid);
}

} // namespace
