// The shipped program of two sources, romsum.asm and hexout.asm: one run
// assembles both into romsum.s19 without a message, the second file using
// the first one's symbols and placed behind it, with bytes worked out by
// hand; srec-bin makes its 8K image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "expect.h"
#include "harness.h"
#include "srecord.h"

namespace {

struct span {
    int address;
    expect::bytes data;
    const char *source;
};

const span romsum_spans[] = {
    {.address = 0xfffe, .data = {0xe0, 0x00}, .source = "fdb start"},
    {.address = 0xe000,
     .data = {0x8e, 0x03, 0xff, 0x7f, 0x00, 0x00, 0xce, 0xe0, 0x00, 0xa6, 0x00, 0x9b, 0x00, 0x97,
              0x00, 0x08, 0x26, 0xf7},
     .source = "start lds #stack / clr sum / ldx #rom_lo / loop ldaa 0,x / adda sum / staa sum / "
               "inx / bne loop"},
    // hexout.asm starts where romsum.asm's code ends and reads its ACIA symbols.
    {.address = 0xe01c,
     .data = {0x36, 0x44, 0x44, 0x44, 0x44, 0x8d, 0x03},
     .source = "put_hex psha / lsra x4 / bsr put_digit"},
    {.address = 0xe02e,
     .data = {0x37, 0xf6, 0x80, 0x00, 0xc4, 0x02, 0x27, 0xf9, 0xb7, 0x80, 0x01, 0x33, 0x39},
     .source = "put_char pshb / pc_wait ldab acia_ctl / andb #tdre / beq pc_wait / staa acia_dat / "
               "pulb / rts"},
};

TEST(TwoSourcesExample, AssemblesIntoOneObjectFile) {
    harness::scratch_dir dir;
    for (const char *name : {"romsum.asm", "hexout.asm"}) {
        std::string text = harness::read_file(std::string(EXAMPLES_DIR) + "/" + name);
        ASSERT_FALSE(text.empty()) << name << " is missing";
        dir.write(name, text);
    }
    harness::run_result r = harness::run(
        harness::program("asm-a"), {"romsum.asm", "hexout.asm", "-", "nol", "nocre"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expect::assembling("romsum.asm") + expect::assembling("hexout.asm") +
                         expect::counts(0, 0));
    EXPECT_FALSE(dir.exists("hexout.s19"));

    srecord::image img = srecord::read(dir.read("romsum.s19"));
    ASSERT_EQ(img.problems, std::vector<std::string>{});
    EXPECT_EQ(img.entry, 0xe000);
    for (const span &s : romsum_spans) {
        for (std::size_t i = 0; i < s.data.size(); ++i) {
            auto at = img.memory.find(s.address + static_cast<int>(i));
            ASSERT_NE(at, img.memory.end()) << s.source << ": nothing at byte " << i;
            EXPECT_EQ(at->second, s.data[i]) << s.source << ", byte " << i;
        }
    }
    // The last byte is that of put_crlf's bra put_char.
    ASSERT_FALSE(img.memory.empty());
    EXPECT_EQ(img.memory.begin()->first, 0xe000u);
    auto last_code = img.memory.find(0xe042);
    ASSERT_NE(last_code, img.memory.end());
    EXPECT_EQ(last_code->second, 0xeb); // e02e - e043
    EXPECT_EQ(img.memory.count(0xe043), 0u);

    const std::string converter = harness::program("srec-bin");
    std::error_code ignored;
    if (!std::filesystem::exists(harness::fs_path(converter), ignored))
        GTEST_SKIP() << "srec-bin is not built";
    harness::run_result c = harness::run(converter, {"romsum.s19"}, dir.path());
    EXPECT_EQ(c.status, 0) << c.out << c.err;
    std::string image = dir.read("romsum.bin");
    EXPECT_EQ(image.size(), 0x2000u);
    EXPECT_TRUE(image == srecord::flat(img.memory)) << "romsum.bin differs from the records";
}

} // namespace
