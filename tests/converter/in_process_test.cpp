// The run called in process, as the fuzz targets call it, and the ordering
// of the block list checked node by node.
#include "convert.h"
#include "converter.h"
#include "harness.h"
#include "in_process.h"
#include "srec_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

int run(const harness::scratch_dir &dir, const std::vector<std::string> &files,
        image_sink sink = nullptr) {
    std::vector<std::string> args{"srec-bin"};
    args.insert(args.end(), files.begin(), files.end());
    return in_process::run([sink](int argc, char **argv) { return convert_run(argc, argv, sink); },
                           dir, args);
}

std::string hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Nodes carry their reading order in their two data bytes, so stability can
// be seen.
TEST(SortList, StableAscendingOrderEndingAtTheTail) {
    std::mt19937 rng(20240607);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::size_t n = round < 4 ? static_cast<std::size_t>(round) : rng() % 400;
        std::uint32_t spread = round % 3 == 0 ? 8 : 0xFFFFFFFF;
        std::vector<std::pair<std::uint32_t, std::size_t>> expected;
        state = converter_state{};
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t address = round % 5 == 1   ? static_cast<std::uint32_t>(n - i)
                                    : round % 5 == 2 ? static_cast<std::uint32_t>(i)
                                                     : static_cast<std::uint32_t>(rng() % spread);
            std::string order = hex8(static_cast<std::uint32_t>(i)).substr(4);
            add_node(address, order.data(), order.size());
            expected.emplace_back(address, i);
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        sort_list(&state.head_p);

        std::vector<std::pair<std::uint32_t, std::size_t>> got;
        const block_node *last = nullptr;
        for (const block_node *node = state.head_p; node; node = node->next) {
            ASSERT_EQ(node->size, 2u);
            got.emplace_back(node->load_address, node->data()[0] << 8 | node->data()[1]);
            last = node;
        }
        EXPECT_EQ(got, expected);
        // Records read after an end record are appended behind the tail.
        if (n > 0) {
            EXPECT_EQ(state.tail_p, last);
        }
        free_list(&state.head_p);
        EXPECT_EQ(state.head_p, nullptr);
    }
}

TEST(InProcess, EveryRunStartsAfreshAndLeavesNothingOpen) {
    using srec::record;
    harness::scratch_dir dir;
    const std::string a16 = srec::pattern(16, 1), b16 = srec::pattern(16, 2);
    dir.write("overlap.S19",
              srec::dos_file({record(1, 0x10, a16), record(1, 0x18, b16), srec::end_record}));
    dir.write("lost.S19", srec::dos_file({record(1, 0x10, a16), record(1, 0x0, b16)}));
    dir.write("good.S19",
              srec::dos_file({record(1, 0x20, b16), record(1, 0x0, a16), srec::end_record}));
    const std::string good_image = a16 + srec::ff(16) + b16;
    const std::string held_at_start = in_process::held_open(dir);
    for (int i = 0; i < 3; ++i) {
        std::vector<int> statuses;
        std::vector<std::string> images;
        statuses.push_back(run(dir, {"overlap.S19"}));
        statuses.push_back(run(dir, {"lost.S19"}));
        statuses.push_back(run(dir, {"good.S19"}));
        images.push_back(dir.read("good.bin"));
        statuses.push_back(run(dir, {"lost.S19", "overlap.S19"}));
        statuses.push_back(run(dir, {"good.S19", "good.S19"}));
        images.push_back(dir.read("good.bin"));
        EXPECT_EQ(statuses, (std::vector<int>{255, 1, 0, 255, 0}));
        EXPECT_EQ(images, (std::vector<std::string>{good_image, good_image}));
        EXPECT_EQ(in_process::held_open(dir), held_at_start);
        // The stopped runs removed their temporaries as they unwound.
        EXPECT_EQ(dir.entries(),
                  (std::vector<std::string>{"good.S19", "good.bin", "lost.S19", "overlap.S19"}));
    }
}

// Damaged records, random bytes and odd line ends: only the statuses of the
// messages, no crash, and (under the sanitizers) no bad access or leak.
TEST(InProcess, DamagedInputNeverCrashes) {
    harness::scratch_dir dir;
    // The images are thrown away; damaged addresses may make large holes.
    image_sink discard = [](const unsigned char *, std::size_t) { return true; };
    std::mt19937 rng(99);
    const std::string odd_bytes = std::string("\r\n\x1A \t\0GSs\x80\xFF", 12);
    const std::string held_at_start = in_process::held_open(dir);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        if (round % 4 == 0) {
            std::size_t n = rng() % 3000;
            for (std::size_t i = 0; i < n; ++i)
                text += static_cast<char>(rng());
        } else {
            // Count digits of 00 keep a field shifted by damage near address 0.
            bool top = round % 4 == 3;
            std::size_t lines = rng() % 40;
            for (std::size_t i = 0; i < lines; ++i) {
                // A second S9 fills from address 0: near the top that is 4 GiB.
                if (!top && rng() % 8 == 0) {
                    text += "S9030000FC\n";
                    continue;
                }
                int type = top ? 3 : 1 + static_cast<int>(rng() % 3);
                std::uint32_t address = (top ? 0xFFFFF000u : 0u) + rng() % 0x1000;
                std::string line = srec::record(type, address, srec::pattern(rng() % 300, i));
                line.replace(2, 2, "00");
                std::size_t first_damage = top ? 14 : 0;
                switch (rng() % 5) {
                case 0: line.resize(rng() % (line.size() + 1)); break;
                case 1:
                    if (!top) line.erase(rng() % line.size(), 1 + rng() % 3);
                    break;
                case 2:
                    if (!top) line.insert(rng() % line.size(), 1, odd_bytes[rng() % 12]);
                    break;
                case 3:
                    if (line.size() > first_damage)
                        line[first_damage + rng() % (line.size() - first_damage)] =
                            odd_bytes[rng() % 12];
                    break;
                default: break;
                }
                text += line + (rng() % 2 ? "\r\n" : "\n");
            }
            if (top) text += "S9030000FC\n";
        }
        dir.write("r.S19", text);
        int status = run(dir, {"r.S19"}, discard);
        EXPECT_TRUE(status == 0 || status == 1 || status == 255) << status;
        EXPECT_EQ(in_process::held_open(dir), held_at_start);
        // Only a finished image, always empty through the sink, is left.
        std::vector<std::string> left = dir.entries();
        EXPECT_TRUE(
            left == std::vector<std::string>{"r.S19"} ||
            (left == std::vector<std::string>{"r.S19", "r.bin"} && dir.read("r.bin").empty()))
            << left.size();
    }
}

} // namespace
