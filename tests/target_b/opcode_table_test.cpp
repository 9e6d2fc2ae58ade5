// The program's opcode table against the manual, row by row, and the
// look-up that finds each row (that every name fits its index is proven
// where the table is defined).
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "assembler.h"
#include "harness.h"
#include "in_process.h"
#include "opcode_rows.h"

namespace {

using asm_b::manual_rows;

TEST(OpcodeTable, HoldsExactlyTheManualsRows) {
    ASSERT_EQ(std::size(manual_rows), 55u);
    ASSERT_EQ(target_opcode_count, std::size(manual_rows));
    std::set<std::string> seen;
    for (std::size_t i = 0; i < target_opcode_count; ++i) {
        const opcode_entry &row = target_opcodes[i];
        SCOPED_TRACE(row.mnemonic);
        EXPECT_TRUE(seen.insert(row.mnemonic).second) << "listed twice";
        const asm_b::manual_row *match = nullptr;
        for (const auto &m : manual_rows)
            if (std::strcmp(m.mnemonic, row.mnemonic) == 0) match = &m;
        ASSERT_NE(match, nullptr) << "not in the manual";
        EXPECT_EQ(row.op_class, match->op_class);
        EXPECT_EQ(row.opcode, match->opcode);
        EXPECT_EQ(row.cycles, 0);
    }
}

// Every manual mnemonic is found, as an instruction and not as a directive.
TEST(OpcodeTable, LookUpFindsEveryMnemonic) {
    for (const auto &m : manual_rows) {
        const opcode_entry *row = find_mnemonic(m.mnemonic);
        ASSERT_NE(row, nullptr) << m.mnemonic;
        EXPECT_STREQ(row->mnemonic, m.mnemonic);
        EXPECT_EQ(row->op_class, m.op_class) << m.mnemonic;
    }
    for (const char *other : {"ab", "addb", "clr", "zzz", "", "lda ", "ldx"})
        EXPECT_EQ(find_mnemonic(other), nullptr) << other;
    ASSERT_NE(find_mnemonic("org"), nullptr);
    EXPECT_EQ(find_mnemonic("org")->op_class, cls_directive);
}

// A class number the encoder does not know is a fault of the table itself:
// the run stops. Standard output and the error stream go to files here.
TEST(Encoder, UnknownClassStopsTheRun) {
    harness::scratch_dir dir;
    // One gap between the classes the target knows, one past the last.
    const std::int16_t unknown[] = {2, 33};
    {
        std::intptr_t out = in_process::open_for_writing(dir.file("out"));
        ASSERT_NE(out, -1);
        in_process::standard_error_into err(dir.file("err"));
        ASSERT_TRUE(err.redirected());
        listing.attach(out);
        for (std::int16_t c : unknown)
            EXPECT_ANY_THROW(encode_instruction(0xB0, c)) << "class " << c;
        listing.flush();
        listing.discard();
    }

    std::string expected_out;
    for (std::size_t i = 0; i < std::size(unknown); ++i)
        expected_out += "Error in Mnemonic table\n";
    EXPECT_EQ(dir.read("out"), expected_out);
    // No system call failed, so no system error is printed.
    EXPECT_EQ(dir.read("err"), "");
}

} // namespace
