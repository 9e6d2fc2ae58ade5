#include "srec_text.h"

#include <algorithm>

namespace srec {

namespace {

void put_byte(std::string &text, unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    text += digits[value >> 4 & 0xF];
    text += digits[value & 0xF];
}

} // namespace

std::string record(int type, std::uint32_t address, const std::string &data) {
    int address_bytes = type + 1;
    unsigned count = static_cast<unsigned>(address_bytes + data.size() + 1);
    std::string text = "S" + std::to_string(type);
    put_byte(text, count & 0xFF);
    unsigned sum = count;
    for (int i = address_bytes - 1; i >= 0; --i) {
        unsigned b = address >> (8 * i) & 0xFF;
        put_byte(text, b);
        sum += b;
    }
    for (char c : data) {
        put_byte(text, static_cast<unsigned char>(c));
        sum += static_cast<unsigned char>(c);
    }
    put_byte(text, ~sum & 0xFF);
    return text;
}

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
        image.resize(address - base, '\xFF');
        image += data;
    }
    return image;
}

} // namespace srec
