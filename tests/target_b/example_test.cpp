// The shipped target B example: assembled clean, chosen lines checked
// against bytes worked out by hand, every record read back independently,
// and the converter's image compared with the one rebuilt here.
#include <gtest/gtest.h>

#include "asm_b.h"
#include "e2e.h"
#include "harness.h"
#include "srecord.h"

namespace {

class KeypadExample : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string source =
            harness::read_file(std::string(SOURCE_DIR) + "/examples/target_b/keypad.asm");
        ASSERT_FALSE(source.empty());
        result =
            e2e::run({.program = "asm-b", .sources = {{"keypad.asm", source}}, .options = {"nol"}});
        object = result.file("keypad.s19");
    }
    e2e::outcome result;
    std::string object;
};

TEST_F(KeypadExample, AssemblesWithoutDiagnostics) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.diagnostics, std::vector<std::string>{});
    EXPECT_NE(result.out.find("Number of errors 0\nNumber of warnings 0\n"), std::string::npos);
}

TEST_F(KeypadExample, ChosenLinesHoldTheirBytes) {
    const auto memory = srecord::checked(object).memory;
    struct chosen {
        std::uint32_t address;
        const char *bytes;
    };
    const chosen lines[] = {
        {0x0040, "0E 0D 0B 07 01 02 03 0A"},                   // rowsel, first row of keymap
        {0x0054, "3F 06 5B 4F"},                               // segs
        {0x0100, "B0 04 0F B0 05 00 B0 06 FF B0 00 0F 83 00"}, // mvi to ports, jsr clrram
        {0x011C, "B7 C2 21 FC"},                               // wait, brclr back to main
        {0x0200, "B0 12 00 F8 12 EA 40 BC E0 F9 00 F8 01 B4 ED 0F F9 13"}, // scan
        {0x0280, "BF F8 17 EA 19 BC AF E1"},             // put: short forms on tmp, sta [x]
        {0x02A0, "C0 21 18 F8 18 EA 19 BD F0"},          // getkey: brclr, lda [y]
        {0x02D0, "C7 FF 01 B3"},                         // bap over rts
        {0x0300, "B0 80 10 FB FF E1 A8 AC EC 23 18 B3"}, // clrram loop
        {0x0340, "D7 08 FE 10 F8 11 FE FF EC 0A 04 DA 21 FB FF F9 11 B2"}, // tick
        {0x0370, "BF B0 81 00 B9 AD 1D BB AF 17 B3"},                      // delay
        {0x0FE0, "4B 45 59 50 41 44 20 31 2E 32 00"},                      // ident
        {0x0FF8, "03 60 03 40 03 60 01 00"},                               // vectors
    };
    for (const chosen &c : lines) {
        std::vector<std::uint8_t> got;
        std::size_t n = (std::string(c.bytes).size() + 1) / 3;
        for (std::size_t i = 0; i < n; ++i) {
            auto it = memory.find(c.address + i);
            if (it == memory.end()) break;
            got.push_back(it->second);
        }
        EXPECT_EQ(asm_b::hex(got), c.bytes) << "at " << std::hex << c.address;
    }
    // RMB reserves the variables without loading them.
    for (std::uint32_t a = 0x10; a < 0x40; ++a)
        EXPECT_EQ(memory.count(a), 0u) << std::hex << a;
    ASSERT_FALSE(memory.empty());
    EXPECT_EQ(memory.begin()->first, 0x40u);
    EXPECT_EQ(memory.rbegin()->first, 0xFFFu);
}

TEST_F(KeypadExample, EndsWithTheResetEntryPoint) {
    std::vector<srecord::line> records = srecord::checked(object).records;
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().type, '9');
    EXPECT_EQ(records.back().address, 0x0100);
    std::size_t ends = 0;
    for (const srecord::line &r : records)
        ends += r.type == '9';
    EXPECT_EQ(ends, 1u);
}

TEST_F(KeypadExample, ConverterImageEqualsTheRebuiltOne) {
    std::string expected = srecord::flat(srecord::checked(object).memory);
    e2e::outcome r = e2e::run({.program = "srec-bin", .sources = {{"keypad.s19", object}}});
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.files.count("keypad.bin"), 1u);
    std::string image = r.file("keypad.bin");
    EXPECT_EQ(image.size(), 0x1000u - 0x40u);
    EXPECT_TRUE(image == expected) << "images differ";
}

} // namespace
