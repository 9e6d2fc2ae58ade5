// In-process checks: the directive table as the look-up sees it, and the
// bytes pass 1 counts for directive lines whose errors stop pass 2 (no
// listing or object shows them, but the location counter does).
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "assembler.h"
#include "harness.h"

namespace {

TEST(directive_table, holds_the_seventeen_words_sorted_byte_wise) {
    struct row {
        const char *name;
        int code;
    };
    const row expected[] = {
        {"bsz", 6},   {"end", 11}, {"equ", 5},  {"fcb", 1}, {"fcc", 3}, {"fdb", 2},
        {"fill", 7},  {"nam", 9},  {"name", 9}, {"opt", 8}, {"org", 4}, {"pag", 10},
        {"page", 10}, {"rmb", 0},  {"spc", 9},  {"ttl", 9}, {"zmb", 6},
    };
    ASSERT_EQ(directive_count, sizeof expected / sizeof expected[0]);
    for (std::size_t i = 0; i < directive_count; ++i) {
        const opcode_entry &entry = directive_table[i];
        EXPECT_STREQ(entry.mnemonic, expected[i].name) << "row " << i;
        EXPECT_EQ(entry.op_class, '#') << entry.mnemonic;
        EXPECT_EQ(entry.opcode, expected[i].code) << entry.mnemonic;
        EXPECT_EQ(entry.cycles, 0) << entry.mnemonic;
        // strcmp orders by unsigned bytes, the order the bisection relies on.
        if (i > 0) {
            EXPECT_LT(std::strcmp(directive_table[i - 1].mnemonic, entry.mnemonic), 0)
                << directive_table[i - 1].mnemonic << " before " << entry.mnemonic;
        }
        // Reached through the full look-up: no instruction of the target hides it.
        EXPECT_EQ(find_mnemonic(expected[i].name), &entry) << expected[i].name;
    }
}

// One whole run in this process, inside dir, its standard output dropped.
int assemble_in(const harness::scratch_dir &dir, const std::vector<std::string> &args) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr || chdir(dir.path().c_str()) != 0) return -1;
    std::fflush(stdout);
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    std::vector<std::string> words{"asm-a"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int status = assemble_main(static_cast<int>(words.size()), argv.data());
    dup2(saved, 1);
    close(saved);
    if (chdir(cwd) != 0) return -1;
    return status;
}

struct count_case {
    const char *line;
    int errors;
    int bytes; // what pass 1 counted for the line
};

class pass1_count : public testing::TestWithParam<count_case> {};

TEST_P(pass1_count, error_lines_count_what_the_directive_emits) {
    const count_case &c = GetParam();
    harness::scratch_dir dir;
    dir.write("t.asm", std::string(" org $100\n") + c.line + "\n");
    EXPECT_EQ(assemble_in(dir, {"t.asm", "-", "nocre"}), c.errors);
    EXPECT_EQ(state.pass_number, 1) << "pass 2 ran";
    EXPECT_EQ(state.location, 0x100 + c.bytes) << c.line;
}

INSTANTIATE_TEST_SUITE_P(directives, pass1_count,
                         testing::Values(count_case{" fcb 1,,3", 1, 3}, count_case{" fcb", 1, 1},
                                         count_case{" fcb 1x,2", 1, 1}, count_case{" fdb ,2", 1, 4},
                                         count_case{" fdb 1,'", 1, 4}, count_case{" fcc abc", 1, 2},
                                         count_case{" fcc /ab", 1, 2}, count_case{" fill ,3", 1, 3},
                                         count_case{" fill 1 3", 1, 0},
                                         count_case{" fill 1,3)", 1, 0},
                                         count_case{" zmb 3)", 1, 0}, count_case{" rmb 4)", 1, 0},
                                         count_case{" org $2)", 1, 0}));

} // namespace
