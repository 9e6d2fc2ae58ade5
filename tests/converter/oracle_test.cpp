// srec-bin against two independent converters on random S-record files.
#include "harness.h"
#include "host.h"
#include "srec_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

struct random_file {
    std::string text;
    std::uint32_t lowest = 0;
    std::uint32_t end = 0; // just past the highest byte
};

// Non-overlapping blocks below 1 MiB with holes of every size from none up,
// S1 where the address allows, S2 or S3 anywhere, in shuffled order.
random_file make_file(std::mt19937 &rng) {
    std::vector<std::string> lines;
    random_file f;
    std::uint32_t address = rng() % 0x800;
    f.lowest = address;
    for (int i = 0; i < 400; ++i) {
        std::uint32_t size = 1 + rng() % 32;
        int type = address + size <= 0x10000 ? 1 + static_cast<int>(rng() % 3)
                                             : 2 + static_cast<int>(rng() % 2);
        lines.push_back(srec::record(type, address, srec::pattern(size, rng())));
        address += size;
        f.end = address;
        switch (rng() % 4) {
        case 0: break;
        case 1: address += 1 + rng() % 16; break;
        case 2: address += rng() % 300; break;
        default: address += rng() % 4000; break;
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    lines.push_back(srec::end_record);
    f.text = srec::dos_file(lines);
    return f;
}

TEST(Oracle, SameImageAsObjcopyAndSrecCat) {
    SKIP_WITHOUT(host::need::reference_converters);
    std::string objcopy = harness::find_tool("objcopy"), srec_cat = harness::find_tool("srec_cat");
    if (objcopy.empty() || srec_cat.empty()) GTEST_SKIP() << "objcopy or srec_cat missing";
    std::mt19937 rng(1977);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        harness::scratch_dir dir;
        random_file f = make_file(rng);
        ASSERT_LT(f.end, 1u << 20);
        dir.write("RAND.S19", f.text);

        auto mine = harness::run(harness::program("srec-bin"), {"RAND.S19"}, dir.path());
        ASSERT_EQ(mine.status, 0) << mine.out;
        EXPECT_EQ(mine.out, "");

        // objcopy's binary output starts at the lowest loaded address, as the
        // skipped leading gap does; --gap-fill 0xff fills the holes between
        // the sections it makes of the records.
        auto o = harness::run(
            objcopy,
            {"-I", "srec", "-O", "binary", "--gap-fill", "0xff", "RAND.S19", "objcopy.bin"},
            dir.path());
        ASSERT_EQ(o.status, 0) << o.err;

        // srec_cat's binary output starts at address 0: fill 0xFF over the
        // range the records cover, then move everything down by the lowest
        // address.
        auto s = harness::run(srec_cat,
                              {"RAND.S19", "-fill", "0xFF", hex(f.lowest), hex(f.end), "-offset",
                               "-" + hex(f.lowest), "-o", "srec_cat.bin", "-binary"},
                              dir.path());
        ASSERT_EQ(s.status, 0) << s.err;

        std::string image = dir.read("RAND.bin");
        EXPECT_EQ(image.size(), f.end - f.lowest);
        EXPECT_TRUE(image == dir.read("objcopy.bin")) << "differs from objcopy";
        EXPECT_TRUE(image == dir.read("srec_cat.bin")) << "differs from srec_cat";
    }
}

// A chosen base below the lowest address, a size past the highest and a
// fill of its own: srec_cat fills that range and moves it down to 0.
TEST(Oracle, SameImageAsSrecCatWithBaseSizeAndFill) {
    SKIP_WITHOUT(host::need::reference_converters);
    std::string srec_cat = harness::find_tool("srec_cat");
    if (srec_cat.empty()) GTEST_SKIP() << "srec_cat missing";
    std::mt19937 rng(1802);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        harness::scratch_dir dir;
        random_file f = make_file(rng);
        dir.write("RAND.S19", f.text);
        std::uint32_t base = f.lowest - rng() % (f.lowest + 1);
        std::uint32_t size = f.end - base + rng() % 5000;
        std::uint32_t fill = rng() % 256;

        auto mine = harness::run(
            harness::program("srec-bin"),
            {"--base", hex(base), "--size", std::to_string(size), "--fill", hex(fill), "RAND.S19"},
            dir.path());
        ASSERT_EQ(mine.status, 0) << mine.out;
        EXPECT_EQ(mine.out, "");

        auto s = harness::run(srec_cat,
                              {"RAND.S19", "-fill", hex(fill), hex(base), hex(base + size),
                               "-offset", "-" + hex(base), "-o", "srec_cat.bin", "-binary"},
                              dir.path());
        ASSERT_EQ(s.status, 0) << s.err;

        std::string image = dir.read("RAND.bin");
        EXPECT_EQ(image.size(), size);
        EXPECT_TRUE(image == dir.read("srec_cat.bin")) << "differs from srec_cat";
    }
}

} // namespace
