// The data digits' decoding, sixteen or eight at a time, held against a plain
// decoding of one pair after another: every byte value at every place of a
// vector and a word behind it, and the pairs left over behind them.
#include "hex_pairs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives 0 to 15 for a hex digit of either case and -1 for another character: 'F' folds to 'f',
// found at offset 15. NUL is sorted out first, since strchr would match the terminator and give
// 16.
int reference_digit(char c) {
    static const char digits[] = "0123456789abcdef";
    char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const char *at = c == '\0' ? nullptr : std::strchr(digits, lower);
    return at ? static_cast<int>(at - digits) : -1;
}

struct decoded {
    std::vector<unsigned char> bytes;
    unsigned sum = 0;
};

// Stops before the first pair with a bad digit, so "09G1" gives the one byte 0x09. A last digit
// without a partner is not looked at.
decoded reference_decode(const std::string &digits) {
    decoded out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        int high = reference_digit(digits[i]), low = reference_digit(digits[i + 1]);
        if (high < 0 || low < 0) break;
        out.bytes.push_back(static_cast<unsigned char>(high * 16 + low));
        out.sum += out.bytes.back();
    }
    return out;
}

// The buffer has room for the full count of pairs and then shrinks to the count returned, so a
// stop at a bad digit shows in its length.
decoded decode(const std::string &digits) {
    decoded out;
    out.bytes.resize(digits.size() / 2);
    out.sum = 7; // added to, never replaced
    out.bytes.resize(decode_hex_pairs(digits.data(), digits.size() / 2, out.bytes.data(), out.sum));
    out.sum -= 7;
    return out;
}

void expect_as_reference(const std::string &digits) {
    decoded want = reference_decode(digits), got = decode(digits);
    EXPECT_EQ(got.bytes, want.bytes);
    EXPECT_EQ(got.sum, want.sum);
}

TEST(HexPairs, EveryCharacterAtEveryPlaceOfAVectorAndAWord) {
    // Twenty-four digits fill one step of sixteen and one of eight, so the replaced character
    // visits both.
    const std::string clean = "09afAF7bC3e5D1648a2B4c6D";
    for (std::size_t place = 0; place < clean.size(); ++place) {
        for (int c = 0; c < 256; ++c) {
            std::string digits = clean;
            digits[place] = static_cast<char>(c);
            SCOPED_TRACE(testing::Message() << "place " << place << ", character " << c);
            expect_as_reference(digits);
        }
    }
}

TEST(HexPairs, PairsBehindTheWordsAndOddCounts) {
    // Cut to 0 up to 32 digits; an odd length such as 17 asks for 8 pairs.
    const std::string digits = "FFfe0102a0B9c8D7e6F54a3b2c1d0e9f";
    for (std::size_t length = 0; length <= digits.size(); ++length) {
        SCOPED_TRACE(length);
        expect_as_reference(digits.substr(0, length));
    }
}

TEST(HexPairs, SingleDigitValues) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        int want = reference_digit(static_cast<char>(c));
        unsigned got = hex_nibble(static_cast<char>(c));
        // For a bad character the exact value is left open; it must just lie above 15.
        if (want < 0)
            EXPECT_GT(got, 0x0Fu);
        else
            EXPECT_EQ(got, static_cast<unsigned>(want));
    }
}

} // namespace
