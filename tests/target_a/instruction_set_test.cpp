// Every instruction of target A assembled in every form its class allows,
// with the bytes and cycles derived from the written-out instruction set and
// the per-class form rules.
#include <gtest/gtest.h>

#include <map>

#include "e2e.h"
#include "expect.h"
#include "harness.h"
#include "opcode_rows.h"

namespace {

using asm_a::expected_rows;
using bytes = std::vector<std::uint8_t>;

// Assembles one program holding each row of expected_rows in the operand forms of its class, then
// compares listing, cycle total and object image with values worked out from the row's opcode and
// cycle count. forms_of turns a row into operand text, bytes and cycles; the first test appends
// these to the source while it advances line number and address, so the expectations depend on
// source order. The other tests check mnemonic case and the refusal of '#' operands.
struct form {
    std::string operand;
    bytes code;
    int cycles;
};

// The cast is explicit because braces reject narrowing from a non-constant int, and the opcode
// sums below are ints.
std::uint8_t u8(int v) {
    return static_cast<std::uint8_t>(v);
}

// The forms of one class, from its rules: immediate op; direct op+0x10;
// indexed op+0x20 (+3 cycles); extended op+0x30 (+2); the indexed-or-extended
// class has its indexed form at op (+1) and its extended form at op+0x10.
std::vector<form> forms_of(const asm_a::opcode_row &row) {
    int op = row.opcode, c = row.cycles;
    switch (row.op_class) {
    // Text after a mnemonic that takes no operand must change neither the byte nor the cycles.
    case 0:
        return {{.operand = "", .code = {u8(op)}, .cycles = c},
                {.operand = "#$12,x junk", .code = {u8(op)}, .cycles = c}};
    case 1:
        return {{.operand = "#$12", .code = {u8(op), 0x12}, .cycles = c},
                {.operand = "$34", .code = {u8(op + 0x10), 0x34}, .cycles = c + 1},
                {.operand = "5,x", .code = {u8(op + 0x20), 0x05}, .cycles = c + 3},
                {.operand = "$1234", .code = {u8(op + 0x30), 0x12, 0x34}, .cycles = c + 2}};
    // The offset counts from the end of the two-byte instruction: '*' gives -2, which is 0xFE, and
    // '*+20' gives 18, which is 0x12.
    case 3:
        return {{.operand = "*", .code = {u8(op), 0xFE}, .cycles = c},
                {.operand = "*+20", .code = {u8(op), 0x12}, .cycles = c}};
    // The row's opcode is the base where an immediate form would sit, so nothing is emitted at op
    // itself. Base 0x8D breaks the usual +3 for indexed: its indexed form, 0xAD, costs only one
    // cycle more than the base.
    case 6:
        return {
            {.operand = "$34", .code = {u8(op + 0x10), 0x34}, .cycles = c + 1},
            {.operand = "5,x", .code = {u8(op + 0x20), 0x05}, .cycles = c + (op == 0x8D ? 1 : 3)},
            {.operand = "$1234", .code = {u8(op + 0x30), 0x12, 0x34}, .cycles = c + 2}};
    // With no direct form here, '$34' and even '#$12' take the extended opcode with a zero high
    // byte.
    case 15:
        return {{.operand = "5,x", .code = {u8(op), 0x05}, .cycles = c + 1},
                {.operand = "$34", .code = {u8(op + 0x10), 0x00, 0x34}, .cycles = c},
                {.operand = "$1234", .code = {u8(op + 0x10), 0x12, 0x34}, .cycles = c},
                {.operand = "#$12", .code = {u8(op + 0x10), 0x00, 0x12}, .cycles = c}};
    case 16:
        return {{.operand = "#$1234", .code = {u8(op), 0x12, 0x34}, .cycles = c},
                {.operand = "$34", .code = {u8(op + 0x10), 0x34}, .cycles = c + 1},
                {.operand = "5,x", .code = {u8(op + 0x20), 0x05}, .cycles = c + 3},
                {.operand = "$1234", .code = {u8(op + 0x30), 0x12, 0x34}, .cycles = c + 2}};
    }
    // An unlisted class yields no forms, which the caller turns into a failure instead of skipping
    // the row.
    return {};
}

TEST(InstructionSet, EveryRowInEveryForm) {
    std::string source;
    std::vector<std::string> expected_listing;
    std::map<std::uint32_t, std::uint8_t> expected_image;
    int line = 0, address = 0;
    long total = 0;
    for (const asm_a::opcode_row &row : expected_rows) {
        const std::vector<form> forms = forms_of(row);
        ASSERT_FALSE(forms.empty()) << row.mnemonic << ": no forms for class " << row.op_class;
        for (const form &f : forms) {
            std::string text = " " + std::string(row.mnemonic) + " " + f.operand;
            source += text + "\n";
            // The listing text needs the address of the first byte, so it is built before the loop
            // below moves address past the code.
            for (const std::string &l :
                 harness::lines(expect::list(++line, address, f.code, text, f.cycles)))
                expected_listing.push_back(l);
            for (std::uint8_t b : f.code)
                expected_image[static_cast<std::uint32_t>(address++)] = b;
            total += f.cycles;
        }
    }
    e2e::outcome r = e2e::run("asm-a", source, {"c", "nocre"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.diagnostics, std::vector<std::string>{});
    std::vector<std::string> got = e2e::listing_lines(r.out);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "  Cycles Counted:  " + std::to_string(total));
    // The total has no counterpart in expected_listing, so it must go before the sizes are
    // compared.
    got.pop_back();
    ASSERT_EQ(got.size(), expected_listing.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected_listing[i]);
    srecord::image image = srecord::read(r.file("p.s19"));
    EXPECT_EQ(image.problems, std::vector<std::string>{});
    EXPECT_EQ(image.memory, expected_image);
}

TEST(InstructionSet, UpperAndMixedCaseMnemonicsAreTheSame) {
    e2e::outcome r = e2e::run("asm-a", " LDAA #1\n Ldaa #2\n INCRB\n", {});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(srecord::object_bytes(r.file("p.s19")), (bytes{0x86, 0x01, 0x86, 0x02, 0x5C}));
}

// Every row of the no-immediate class, staa #5 among them.
TEST(InstructionSet, NoImmediateClassRefusesHashInPassOne) {
    std::string source;
    std::vector<std::string> want;
    for (const asm_a::opcode_row &row : expected_rows) {
        if (row.op_class != 6) continue;
        source += " " + std::string(row.mnemonic) + " #5\n";
        // Each row adds one source line and one error, so the count so far plus one is this
        // statement's line number.
        want.push_back("  p.asm," + std::to_string(want.size() + 1) +
                       ":  Error -> Immediate Addressing Illegal");
    }
    ASSERT_FALSE(want.empty());
    e2e::outcome r = e2e::run("asm-a", source, {});
    EXPECT_EQ(r.status, static_cast<int>(want.size()));
    EXPECT_EQ(r.diagnostics, want);
    EXPECT_EQ(r.out.find("Assembling"), std::string::npos);
    // Only the source remains, so a refused program leaves no object file.
    EXPECT_EQ(r.entries(), std::vector<std::string>{"p.asm"});
}

} // namespace
