// The assemblers' page lists every mnemonic of the linked target's opcode
// table, and no other, and names every directive of the directive table.
#include "assembler.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> page_lines() {
    return harness::lines(harness::read_file(std::string(SOURCE_DIR) + "/man/asm-a.1"));
}

// The lines of the subsection whose heading starts with title.
std::vector<std::string> subsection(const std::string &title) {
    // Stays empty when no heading matches, which makes both tests below fail instead of passing
    // with nothing checked.
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string &line : page_lines()) {
        // Each .SS or .SH line decides afresh whether the lines after it are collected, so the
        // next heading of either kind ends the subsection. Heading lines themselves are left out.
        if (line.rfind(".SS", 0) == 0 || line.rfind(".SH", 0) == 0)
            inside = line.rfind(".SS " + title, 0) == 0;
        else if (inside)
            out.push_back(line);
    }
    return out;
}

TEST(MANUAL_SUITE, EveryMnemonicOfTheTargetIsListed) {
    std::vector<std::string> body = subsection("Target " MANUAL_TARGET " instructions");
    auto at = std::find(body.begin(), body.end(), "Mnemonics:");
    ASSERT_NE(at, body.end());
    std::vector<std::string> listed;
    // Only the unbroken run of .B lines right after "Mnemonics:" counts; the first other line ends
    // the list.
    for (++at; at != body.end() && at->rfind(".B ", 0) == 0; ++at) {
        std::istringstream words(at->substr(3));
        for (std::string w; words >> w;)
            listed.push_back(w);
    }
    std::vector<std::string> table;
    for (std::size_t i = 0; i < target_opcode_count; ++i)
        table.push_back(target_opcodes[i].mnemonic);
    // Sorted vectors rather than sets: order is free, but a mnemonic listed twice on the page and
    // once in the table still fails.
    std::sort(listed.begin(), listed.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(listed, table);
}

TEST(MANUAL_SUITE, EveryDirectiveIsNamed) {
    std::set<std::string> words;
    // Taken by copy because the escapes are cut out in place: three characters for \fB, five for
    // \f(CW, so "\fBORG\fR," becomes "ORG,".
    for (std::string line : subsection("Directives")) {
        // Font changes such as \fB would join their letter to the word.
        for (std::size_t at; (at = line.find("\\f")) != std::string::npos;)
            line.erase(at, line.compare(at + 2, 1, "(") == 0 ? 5 : 3);
        std::string word;
        // The added space ends a word that reaches the end of the line, which would otherwise be
        // lost.
        for (char c : line + " ") {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                word += c;
            } else {
                if (!word.empty()) words.insert(word);
                word.clear();
            }
        }
    }
    // Checked one way only, since the words also include ordinary prose. Case matters: the page
    // must spell the name in capitals.
    for (std::size_t i = 0; i < directive_count; ++i) {
        std::string name = directive_table[i].mnemonic;
        for (char &c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(words.count(name)) << name << " is not in the page's directive list";
    }
}

} // namespace
