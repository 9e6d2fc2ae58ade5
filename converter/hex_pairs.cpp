// Sixteen characters are tested and decoded together in one vector, or eight
// in one 64-bit word, each byte a lane: a record's data digits are nearly
// always all hex, and one test per sixteen or eight of them is cheaper than a
// look-up and a branch per digit.
#include "hex_pairs.h"

#include "converter.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr struct hex_digit_table {
    unsigned char value[256] = {};
    constexpr hex_digit_table() {
        for (int c = 0; c < 256; ++c) {
            int digit = hex_digit_value(static_cast<char>(c));
            value[c] = digit < 0 ? 0xFF : static_cast<unsigned char>(digit);
        }
    }
} hex_digits;

constexpr std::uint64_t lanes(std::uint64_t byte) {
    return byte * 0x0101010101010101u;
}
constexpr std::uint64_t high_bits = lanes(0x80);

// The eight characters at text, the first in the lowest lane.
std::uint64_t load_lanes(const char *text) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// The high bit of each lane of word (whose lanes are below 0x80) that is
// from first to last: adding moves a lane past 0x7F exactly when it is at
// least first, and no lane carries into the next.
std::uint64_t lanes_within(std::uint64_t word, unsigned first, unsigned last) {
    std::uint64_t at_least_first = word + lanes(0x80 - first);
    std::uint64_t above_last = word + lanes(0x7F - last);
    return at_least_first & ~above_last & high_bits;
}

// Decodes the eight digits at text into four bytes when all of them are hex
// digits; false, and nothing written, when one is not.
bool decode_eight(const char *text, unsigned char *bytes, unsigned &sum) {
    std::uint64_t word = load_lanes(text);
    if (word & high_bits) return false;
    std::uint64_t lower = word | lanes(0x20);
    std::uint64_t decimal = lanes_within(word, '0', '9');
    std::uint64_t letter = lanes_within(lower, 'a', 'f');
    if ((decimal | letter) != high_bits) return false;
    // '0'-'9' keep their low four bits; 'a'-'f' and 'A'-'F' add 9 to theirs.
    std::uint64_t nibbles = (word & lanes(0x0F)) + (letter >> 7) * 9;
    // Each even lane takes its own nibble high and the next lane's low.
    std::uint64_t pairs = (nibbles << 4 | nibbles >> 8) & 0x00FF00FF00FF00FFu;
    // Four 16-bit lanes of at most 0xFF each: the product's top lane is their sum.
    sum += static_cast<unsigned>((pairs * 0x0001000100010001u) >> 48);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(pairs >> (16 * i));
    return true;
}

#if defined(__SSE2__)
// decode_eight for sixteen digits: eight bytes.
bool decode_sixteen(const char *text, unsigned char *bytes, unsigned &sum) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
    // The compares are signed, so a character from 0x80 on is in neither range.
    auto within = [](__m128i v, char first, char last) {
        return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(first - 1))),
                             _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(last + 1))));
    };
    const __m128i letter = within(lower, 'a', 'f');
    if (_mm_movemask_epi8(_mm_or_si128(within(c, '0', '9'), letter)) != 0xFFFF) return false;
    const __m128i nibbles = _mm_add_epi8(_mm_and_si128(c, _mm_set1_epi8(0x0F)),
                                         _mm_and_si128(letter, _mm_set1_epi8(9)));
    // Each 16-bit lane: its first digit's nibble high, its second's low.
    const __m128i pairs = _mm_and_si128(
        _mm_or_si128(_mm_slli_epi16(nibbles, 4), _mm_srli_epi16(nibbles, 8)), _mm_set1_epi16(0xFF));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(bytes), _mm_packus_epi16(pairs, pairs));
    const __m128i halves = _mm_sad_epu8(pairs, _mm_setzero_si128());
    sum += static_cast<unsigned>(_mm_cvtsi128_si32(halves) +
                                 _mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    return true;
}
#endif

} // namespace

unsigned hex_nibble(char c) {
    return hex_digits.value[static_cast<unsigned char>(c)];
}

std::size_t decode_hex_pairs(const char *digits, std::size_t pairs, unsigned char *bytes,
                             unsigned &sum) {
    std::size_t done = 0;
#if defined(__SSE2__)
    while (pairs - done >= 8 && decode_sixteen(digits + 2 * done, bytes + done, sum))
        done += 8;
#endif
    while (pairs - done >= 4 && decode_eight(digits + 2 * done, bytes + done, sum))
        done += 4;
    for (; done < pairs; ++done) {
        unsigned high = hex_nibble(digits[2 * done]), low = hex_nibble(digits[2 * done + 1]);
        if ((high | low) > 0x0F) break;
        bytes[done] = static_cast<unsigned char>(high << 4 | low);
        sum += bytes[done];
    }
    return done;
}
