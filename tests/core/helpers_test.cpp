// In-process checks of what no run shows from outside: the text helpers,
// the table look-up, the one-off ']' ending and repeated runs in a process.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler.h"
#include "harness.h"
#include "in_process.h"

namespace {

// asm-a's main, for the in-process runner.
int asm_a_main(int argc, char **argv) {
    // The runner calls a plain two-argument main, so this wrapper supplies the third argument that
    // assemble_main needs.
    return assemble_main(argc, argv, "asm-a");
}

// The text must start with the word, in the same case, and the word must end there. The two loops
// fix which characters end it: a comma or operator does, while a colon, dot, digit or letter
// leaves a longer, different word.
TEST(TextHelpers, WordMatches) {
    EXPECT_TRUE(word_matches("x,y", "x"));
    EXPECT_TRUE(word_matches("x", "x"));
    EXPECT_FALSE(word_matches("xy", "x"));
    EXPECT_FALSE(word_matches("X", "x"));
    EXPECT_FALSE(word_matches("", "x"));
    for (char after : std::string(" \t\n,+-];*"))
        EXPECT_TRUE(word_matches((std::string("nol") + after + "z").c_str(), "nol")) << after;
    for (char after : std::string(":./#'0a$_[<>"))
        EXPECT_FALSE(word_matches((std::string("nol") + after).c_str(), "nol")) << after;
}

// The tables' line numbers: "%04u", checked against snprintf at every
// change in the count of digits and at the largest line.
TEST(TextHelpers, LineNumbersAsPrintfGivesThem) {
    std::vector<std::uint32_t> values = {0, 7, 42, 4294967295u};
    for (std::uint64_t power = 10; power <= 4294967295u; power *= 10)
        for (std::uint64_t v : {power - 1, power, power + 1})
            values.push_back(static_cast<std::uint32_t>(v));
    for (std::uint32_t v : values) {
        char expected[16], got[16] = {};
        std::snprintf(expected, sizeof expected, "%04u", v);
        char *end = format_line_number(got, v);
        EXPECT_EQ(std::string(got, static_cast<std::size_t>(end - got)), expected) << v;
    }
}

// The symbol index's doubling in place, on places filled as the index
// fills them (linear probing from hash & mask): afterwards every entry must
// be found by the same search with the doubled mask, none lost, none twice.
// Homes are chosen to make stretches that run round the old end (the ones
// a doubling in place gets wrong most easily), stretches that move to the
// new half, and random fillings up to half full.
namespace index_doubling {

void insert(std::vector<symbol_slot> &places, std::size_t size, symbol_slot slot) {
    std::size_t i = slot.hash & (size - 1);
    while (places[i].hash != 0)
        i = (i + 1) & (size - 1);
    places[i] = slot;
}

void expect_all_found(const std::vector<symbol_slot> &places, std::size_t size,
                      const std::vector<symbol_slot> &entries) {
    std::size_t taken = 0;
    for (std::size_t i = 0; i < size; ++i)
        taken += places[i].hash != 0;
    EXPECT_EQ(taken, entries.size());
    for (const symbol_slot &e : entries) {
        std::size_t i = e.hash & (size - 1), probes = 0;
        while (places[i].hash != 0 && places[i].node != e.node && probes++ < size)
            i = (i + 1) & (size - 1);
        EXPECT_TRUE(places[i].hash == e.hash && places[i].node == e.node)
            << "hash " << e.hash << " node " << e.node;
    }
}

void check(std::size_t old_size, const std::vector<std::uint32_t> &hashes) {
    std::vector<symbol_slot> places(2 * old_size, symbol_slot{0, 0});
    std::vector<symbol_slot> entries;
    for (std::uint32_t home : hashes) {
        // Bits above the doubled mask keep every hash from 0, a free place.
        const std::uint32_t h = home | static_cast<std::uint32_t>(entries.size() + 1) << 20;
        entries.push_back({h, static_cast<std::uint32_t>(entries.size())});
        insert(places, old_size, entries.back());
    }
    double_places_in_place(places.data(), old_size);
    expect_all_found(places, 2 * old_size, entries);
}

} // namespace index_doubling

TEST(SymbolIndex, DoublingInPlaceKeepsEveryEntryFindable) {
    using index_doubling::check;
    const std::uint32_t m = 16, high = 16; // old size, and the bit that moves a home up
    // A stretch from place 14 round the end to place 2, homes in both halves.
    check(m, {14, 14 + high, 15, 14, 15 + high, 0, 14 + high});
    // The same with places 0 and 1 holding their own homes too.
    check(m, {0, 1, 14, 15 + high, 14 + high, 15, 1 + high});
    // Every entry moves to the new half, some round its end into place 0.
    check(m, {30, 30, 31, 31, 30, 13 + high, 29});
    // Half full, one long stretch round the end.
    check(m, {12, 12, 12, 12, 12, 12, 12, 12});
    check(m, {12 + high, 12, 12 + high, 12, 12 + high, 12, 12 + high, 12});
    // Random fillings of several sizes, up to half full.
    std::mt19937 random(17);
    for (std::uint32_t size : {2u, 4u, 16u, 64u, 1024u})
        for (int round = 0; round < 200; ++round) {
            std::vector<std::uint32_t> hashes(random() % (size / 2 + 1));
            for (std::uint32_t &h : hashes)
                h = static_cast<std::uint32_t>(random() % (2 * size));
            check(size, hashes);
        }
}

TEST(TextHelpers, CharacterClasses) {
    // The expectations are computed from the int and not from the char, which is negative from 128
    // up where char is signed. A helper that indexed or compared with the signed value would show
    // up in that upper half.
    for (int i = 0; i < 256; ++i) {
        char c = static_cast<char>(i);
        bool letter = (i >= 'a' && i <= 'z') || (i >= 'A' && i <= 'Z');
        bool digit = i >= '0' && i <= '9';
        EXPECT_EQ(is_symbol_start(c), letter || i == '_' || i == '.') << i;
        EXPECT_EQ(is_symbol_char(c), letter || digit || i == '_' || i == '.' || i == '$') << i;
        EXPECT_EQ(is_whitespace(c), i == ' ' || i == '\t' || i == '\n') << i;
        EXPECT_EQ(is_delimiter(c), i == ' ' || i == '\t' || i == '\n' || i == ';' || i == 0) << i;
        EXPECT_EQ(to_lower(c), i >= 'A' && i <= 'Z' ? static_cast<char>(i + 32) : c) << i;
    }
    EXPECT_EQ(low_byte(0x1234), 0x34);
    EXPECT_EQ(high_byte(0x1234), 0x12);
    EXPECT_EQ(high_byte(0xFFFF), 0xFF);
    // The result is an index into the text, not a count of blanks. A text of blanks alone stops at
    // its terminator, so two blanks give 2.
    EXPECT_EQ(skip_blanks(" \t\n x", 0), 4u);
    EXPECT_EQ(skip_blanks("x ", 0), 0u);
    EXPECT_EQ(skip_blanks("  ", 0), 2u);
}

// A row of which only the name matters.
constexpr opcode_entry name_only(const char *mnemonic) {
    return {.mnemonic = mnemonic, .op_class = 0, .opcode = 0, .cycles = 0};
}

// The look-up packs every name of a table into one word: a table with an
// empty name, a name of nine bytes or a name twice does not compile.
constexpr opcode_entry fitting_rows[] = {name_only("abcdefgh"), name_only("a")};
constexpr opcode_entry empty_name[] = {name_only("")};
constexpr opcode_entry nine_bytes[] = {name_only("a"), name_only("abcdefghi")};
constexpr opcode_entry twice[] = {name_only("ldaa"), name_only("ldab"), name_only("ldaa")};
static_assert(names_pack_once(fitting_rows));
static_assert(!names_pack_once(empty_name));
static_assert(!names_pack_once(nine_bytes));
static_assert(!names_pack_once(twice));

// Addresses are compared, not names, so a mnemonic entered twice, in one table or across both,
// fails for the row that the look-up does not return.
TEST(MnemonicLookUp, EveryRowIsFoundAndNothingElse) {
    for (std::size_t i = 0; i < target_opcode_count; ++i)
        EXPECT_EQ(find_mnemonic(target_opcodes[i].mnemonic), &target_opcodes[i])
            << target_opcodes[i].mnemonic;
    for (std::size_t i = 0; i < directive_count; ++i)
        EXPECT_EQ(find_mnemonic(directive_table[i].mnemonic), &directive_table[i])
            << directive_table[i].mnemonic;
    // Near misses for a search: the empty text, beginnings and extensions of names, upper case,
    // and bytes that sort at either end of the character range.
    for (const char *absent : {"", "a", "ld", "ldaaa", "NOP", "zzz", "\xff", "nam ", "equ\x01"})
        EXPECT_EQ(find_mnemonic(absent), nullptr) << absent;
    const opcode_entry *incrb = find_mnemonic("incrb");
    ASSERT_NE(incrb, nullptr);
    EXPECT_EQ(incrb->opcode, 0x5C);
    const opcode_entry *page = find_mnemonic("page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->op_class, '#');
    EXPECT_EQ(page->opcode, 10);
}

// A pass-1 state in which an evaluation can report without a run around it.
class Evaluation : public ::testing::Test {
  protected:
    // The evaluator works on the global state, so each test starts by resetting what an earlier
    // one may have changed. Pass 1 matters: there an unknown name counts as a forward reference
    // and is not an error. Dropping the symbols keeps f and g unknown.
    void SetUp() override {
        state.arg_list = args;
        state.source_index = 1;
        state.pass_number = 1;
        state.global_line = 1;
        state.error_count = 0;
        release_symbols();
        state.fwd_out.attach(-1); // forward records of these evaluations go nowhere
    }
    // Scanning starts at scan_pos, so it must return to 0 with each new text. The copy checks no
    // length, so the text has to fit operand_text.
    void operand(const char *text) {
        std::strcpy(state.operand_text, text);
        state.scan_pos = 0;
    }
    char arg0[6] = "asm-a";
    char arg1[6] = "t.asm";
    // Laid out like a real argv, with writable strings and a null at the end. The state points
    // into this fixture, so SetUp must set arg_list again for each test.
    char *args[3] = {arg0, arg1, nullptr};
};

TEST_F(Evaluation, BracketEndsOnlyTheEvaluationThatAsksForIt) {
    operand("5]");
    expression_result result = evaluate_expression(true);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.value, 5);
    EXPECT_EQ(state.scan_pos, 1u);
    EXPECT_EQ(state.error_count, 0);

    state.scan_pos = 0;
    result = evaluate_expression();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.value, 5);
    EXPECT_EQ(state.scan_pos, 1u);
    EXPECT_EQ(state.error_count, 1);
}

struct evaluation_row {
    const char *text;
    bool ok;
    std::uint16_t value;
    bool forward;
    operand_form form;
    std::size_t end; // scan_pos afterwards
};

TEST_F(Evaluation, ResultsHintsAndWhereScanningStops) {
    using enum operand_form;
    const evaluation_row rows[] = {
        // The value up to the improper character stays.
        {.text = "$1_", .ok = false, .value = 1, .forward = false, .form = any, .end = 2},
        {.text = "--5", .ok = false, .value = 0, .forward = false, .form = any, .end = 1},
        {.text = "5+)", .ok = false, .value = 0, .forward = false, .form = any, .end = 2},
        // A failed term keeps what the terms before it asked for, so the
        // statement keeps its size.
        {.text = "f+)", .ok = false, .value = 0, .forward = true, .form = long_form, .end = 2},
        {.text = "f+g", .ok = true, .value = 0, .forward = true, .form = long_form, .end = 3},
        {.text = "<f+g", .ok = true, .value = 0, .forward = true, .form = short_form, .end = 4},
        {.text = ">5", .ok = true, .value = 5, .forward = false, .form = long_form, .end = 2},
        {.text = "1,2", .ok = true, .value = 1, .forward = false, .form = any, .end = 1},
        {.text = "<300", .ok = true, .value = 300, .forward = false, .form = short_form, .end = 4},
    };
    for (const evaluation_row &row : rows) {
        operand(row.text);
        const expression_result result = evaluate_expression();
        EXPECT_EQ(result.ok, row.ok) << row.text;
        EXPECT_EQ(result.value, row.value) << row.text;
        EXPECT_EQ(result.forward, row.forward) << row.text;
        EXPECT_EQ(result.form, row.form) << row.text;
        EXPECT_EQ(state.scan_pos, row.end) << row.text;
    }
}

TEST_F(Evaluation, ScanningStopsAtTheEndOfTheText) {
    for (const char *text : {"'", "$", "5+", "-", "#", "<", ">", "''"}) {
        operand(text);
        evaluate_expression();
        EXPECT_EQ(state.scan_pos, std::strlen(text)) << text;
        // Reading at the end yields the terminator without moving, so repeated reads cannot walk
        // out of the text.
        EXPECT_EQ(take_char(), '\0');
        EXPECT_EQ(state.scan_pos, std::strlen(text)) << text;
    }
}

TEST_F(Evaluation, CycleTotalWrapsAtThirtyTwoBits) {
    // Far too many lines to assemble in a test; the total is set near its end.
    std::strcpy(state.src_line, " swi");
    state.src_length = 4;
    state.cycles_on = true;
    state.cycle_total = 2147483646;
    // process_statement works on the parts that split_line leaves in the state, so the split has
    // to succeed first.
    ASSERT_EQ(split_line(), 1);
    process_statement();
    EXPECT_EQ(state.cycle_total, -2147483638); // 2147483646 + 12, modulo 2^32
}

// All runs share one process and its globals. The order matters: a.asm defines foo, the bogus
// option then stops a run early, and only after that does b.asm use foo. Had the symbol survived,
// b.asm would assemble and return 0.
TEST(RepeatedRuns, NothingCarriesOverBetweenRuns) {
    harness::scratch_dir dir;
    dir.write("a.asm", "foo equ 5\n fdb foo\n");
    dir.write("b.asm", " fdb foo\n");
    dir.write("c.asm", " fdb 1\n");
    EXPECT_EQ(in_process::run(asm_a_main, dir, {"asm-a", "a.asm", "-", "nol", "s"}), 0);
    EXPECT_EQ(dir.read("a.s19"), "S10500000005F5\r\nS9030000FC\r\n");
    // A stop in the middle must not leave anything for the next run either.
    EXPECT_EQ(in_process::run(asm_a_main, dir, {"asm-a", "c.asm", "-", "bogus"}), 255);
    // foo is unknown to b.asm: its one error, and no object.
    EXPECT_EQ(in_process::run(asm_a_main, dir, {"asm-a", "b.asm", "-", "nol"}), 1);
    // Many runs in a row, so that something kept by each run, such as an open file, has a chance
    // to add up and make a later one fail.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(in_process::run(asm_a_main, dir, {"asm-a", "a.asm", "-", "nol"}), 0);
    // Failed runs leave no object and no run leaves a temporary.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.asm", "a.s19", "b.asm", "c.asm"}));
}

} // namespace
