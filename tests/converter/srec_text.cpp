/*
 * Makes test data: reproducible byte blocks, CR LF text and the flat image of addressed blocks,
 * which are sorted first and so may come in any order.
 */
#include "srec_text.h"

#include <algorithm>

namespace srec {

std::string pattern(std::size_t n, unsigned seed) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i)
        bytes += static_cast<char>((seed * 0x35 + i * 7 + 1) & 0xFF);
    return bytes;
}

std::string dos_file(const std::vector<std::string> &lines) {
    std::string text;
    for (const auto &line : lines)
        text += line + "\r\n";
    return text;
}

std::string image_of(std::vector<std::pair<std::uint32_t, std::string>> blocks) {
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::string image;
    if (blocks.empty()) return image;
    std::uint64_t base = blocks.front().first;
    for (const auto &[address, data] : blocks) {
        // Pads the hole: two bytes at 0x100 and a block at 0x104 leave two 0xFF.
        image.resize(address - base, '\xFF');
        image += data;
    }
    return image;
}

} // namespace srec
