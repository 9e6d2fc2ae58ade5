// The program's opcode table row by row against the instruction set written
// out in opcode_rows.h, and its order, which the look-up depends on.
#include <cstring>
#include <gtest/gtest.h>

#include "assembler.h"
#include "opcode_rows.h"

namespace {

TEST(OpcodeTable, HoldsExactlyTheInstructionSet) {
    ASSERT_EQ(target_opcode_count, static_cast<std::size_t>(asm_a::expected_row_count));
    for (const asm_a::opcode_row &want : asm_a::expected_rows) {
        SCOPED_TRACE(want.mnemonic);
        const opcode_entry *row = nullptr;
        for (std::size_t i = 0; i < target_opcode_count; ++i)
            if (std::strcmp(target_opcodes[i].mnemonic, want.mnemonic) == 0)
                row = &target_opcodes[i];
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->op_class, want.op_class);
        EXPECT_EQ(row->opcode, want.opcode);
        EXPECT_EQ(row->cycles, want.cycles);
    }
}

TEST(OpcodeTable, IsSortedBytewiseWithoutDuplicates) {
    for (std::size_t i = 1; i < target_opcode_count; ++i) {
        const unsigned char *a =
            reinterpret_cast<const unsigned char *>(target_opcodes[i - 1].mnemonic);
        const unsigned char *b =
            reinterpret_cast<const unsigned char *>(target_opcodes[i].mnemonic);
        while (*a != 0 && *a == *b) {
            ++a;
            ++b;
        }
        EXPECT_LT(*a, *b) << target_opcodes[i - 1].mnemonic << " before "
                          << target_opcodes[i].mnemonic;
    }
}

TEST(OpcodeTable, EveryRowIsFoundAsAnInstruction) {
    for (const asm_a::opcode_row &want : asm_a::expected_rows) {
        const opcode_entry *row = find_mnemonic(want.mnemonic);
        ASSERT_NE(row, nullptr) << want.mnemonic;
        EXPECT_STREQ(row->mnemonic, want.mnemonic);
        EXPECT_NE(row->op_class, '#') << want.mnemonic;
    }
    // Directive names do not shadow or get shadowed by instructions.
    for (const char *name : {"fcb", "org", "end", "zmb", "opt"}) {
        const opcode_entry *row = find_mnemonic(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->op_class, '#') << name;
    }
    EXPECT_EQ(find_mnemonic("ldaa2"), nullptr);
    EXPECT_EQ(find_mnemonic("LDAA"), nullptr); // the caller folds case first
}

} // namespace
