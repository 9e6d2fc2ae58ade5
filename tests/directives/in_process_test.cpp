// In-process checks: the directive table as the look-up sees it, and the
// bytes pass 1 counts for directive lines whose errors stop pass 2 (no
// listing or object shows them, but the location counter does).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "assembler.h"
#include "harness.h"
#include "in_process.h"

namespace {

// asm-a's main, for the in-process runner.
int asm_a_main(int argc, char **argv) {
    return assemble_main(argc, argv, "asm-a");
}

// The table's order is proven where it is defined.
TEST(DirectiveTable, HoldsTheThirtyWords) {
    struct row {
        const char *name;
        int code;
    };
    // The rows stand in the table's own alphabetical order, because the loop compares by index: a
    // new directive must be put in at the same place here. Words that share a code are synonyms to
    // the code that acts on it, as bsz and zmb with 6, or nam, name, spc and ttl with 9.
    const row expected[] = {
        {.name = "bsz", .code = 6},      {.name = "else", .code = 21},
        {.name = "end", .code = 11},     {.name = "endc", .code = 22},
        {.name = "endm", .code = 24},    {.name = "equ", .code = 5},
        {.name = "fcb", .code = 1},      {.name = "fcc", .code = 3},
        {.name = "fdb", .code = 2},      {.name = "fill", .code = 7},
        {.name = "ifdef", .code = 19},   {.name = "ifeq", .code = 13},
        {.name = "ifge", .code = 18},    {.name = "ifgt", .code = 17},
        {.name = "ifle", .code = 16},    {.name = "iflt", .code = 15},
        {.name = "ifndef", .code = 20},  {.name = "ifne", .code = 14},
        {.name = "include", .code = 12}, {.name = "macro", .code = 23},
        {.name = "nam", .code = 9},      {.name = "name", .code = 9},
        {.name = "opt", .code = 8},      {.name = "org", .code = 4},
        {.name = "pag", .code = 10},     {.name = "page", .code = 10},
        {.name = "rmb", .code = 0},      {.name = "spc", .code = 9},
        {.name = "ttl", .code = 9},      {.name = "zmb", .code = 6},
    };
    // The loop below indexes expected with directive_count, so a longer table must stop the test
    // here or the loop would read past the array's end.
    ASSERT_EQ(directive_count, sizeof expected / sizeof expected[0]);
    for (std::size_t i = 0; i < directive_count; ++i) {
        const opcode_entry &entry = directive_table[i];
        EXPECT_STREQ(entry.mnemonic, expected[i].name) << "row " << i;
        EXPECT_EQ(entry.op_class, '#') << entry.mnemonic;
        EXPECT_EQ(entry.opcode, expected[i].code) << entry.mnemonic;
        EXPECT_EQ(entry.cycles, 0) << entry.mnemonic;
        // Reached through the full look-up: no instruction of the target hides it.
        EXPECT_EQ(find_mnemonic(expected[i].name), &entry) << expected[i].name;
    }
}

struct count_case {
    const char *line;
    int errors;
    int bytes; // what pass 1 counted for the line
};

// GoogleTest finds this by argument-dependent look-up, so it must stay in the namespace of
// count_case. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const count_case &c, std::ostream *os) {
    *os << '"' << c.line << '"';
}

class PassOneCount : public testing::TestWithParam<count_case> {};

TEST_P(PassOneCount, ErrorLinesCountWhatTheDirectiveEmits) {
    const count_case &c = GetParam();
    harness::scratch_dir dir;
    // The ORG gives the count a known start: what pass 1 adds for the line under test is the final
    // location less $100.
    dir.write("p.asm", std::string(" org $100\n") + c.line + "\n");
    EXPECT_EQ(in_process::run(asm_a_main, dir, {"asm-a", "p.asm", "-", "nocre"}), c.errors);
    // The location is read from the global state after the run, so it is pass 1's count just as
    // long as pass 2 has not started and counted again.
    EXPECT_EQ(state.pass_number, 1) << "pass 2 ran";
    // For " fdb ,2" the empty item still takes a word: two items of 2 bytes, location $104. For "
    // org $2)" the refused ORG leaves the location at $100.
    EXPECT_EQ(state.location, 0x100 + c.bytes) << c.line;
}

// An empty FCB, FDB or FILL item keeps its place in the count, so " fcb 1,,3" counts 3. A
// malformed one ends the list: " fcb 1x,2" counts the byte of the first item and not the second.
// An FCC without its closing delimiter counts the characters after the opening one, 2 for "abc"
// with a as delimiter. A FILL, ZMB or RMB with a bad operand reserves nothing.
INSTANTIATE_TEST_SUITE_P(Directives, PassOneCount,
                         testing::Values(count_case{.line = " fcb 1,,3", .errors = 1, .bytes = 3},
                                         count_case{.line = " fcb", .errors = 1, .bytes = 1},
                                         count_case{.line = " fcb 1x,2", .errors = 1, .bytes = 1},
                                         count_case{.line = " fdb ,2", .errors = 1, .bytes = 4},
                                         count_case{.line = " fdb 1,'", .errors = 1, .bytes = 4},
                                         count_case{.line = " fcc abc", .errors = 1, .bytes = 2},
                                         count_case{.line = " fcc /ab", .errors = 1, .bytes = 2},
                                         count_case{.line = " fill ,3", .errors = 1, .bytes = 3},
                                         count_case{.line = " fill 1 3", .errors = 1, .bytes = 0},
                                         count_case{.line = " fill 1,3)", .errors = 1, .bytes = 0},
                                         count_case{.line = " zmb 3)", .errors = 1, .bytes = 0},
                                         count_case{.line = " rmb 4)", .errors = 1, .bytes = 0},
                                         count_case{.line = " org $2)", .errors = 1, .bytes = 0}));

} // namespace
