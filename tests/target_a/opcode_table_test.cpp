// The program's opcode table against the instruction set written out in
// opcode_rows.h. Each row's opcode, class and cycles show in the bytes and
// cycle counts of InstructionSet.EveryRowInEveryForm, and the table's order
// is proven where it is defined; what is left is that the table holds those
// rows and no other, each found as an instruction.
#include <gtest/gtest.h>

#include "assembler.h"
#include "opcode_rows.h"

namespace {

TEST(OpcodeTable, HoldsTheInstructionSetAndNoOtherRow) {
    ASSERT_EQ(target_opcode_count, static_cast<std::size_t>(asm_a::expected_row_count));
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
