// The pass-2 listing: line number, address, up to six code bytes, the cycle
// count and the source text, then continuation lines of six bytes each.
#include <cstring>

#include "assembler.h"

namespace {

// A listing line is formatted in place in the stream's buffer: it is most of
// the output, and one bounded write per line keeps it cheap.
constexpr std::size_t line_room = 1024 + src_line_size;

char *put_hex_digits(char *p, unsigned value, int digits) {
    static const char set[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        *p++ = set[(value >> shift) & 0xF];
    return p;
}

// "%0*d" for the line number, which never prints negative.
char *put_line_number(char *p, std::uint64_t value) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n < 4)
        digits[n++] = '0';
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

// "[%3d ] ".
char *put_cycle_field(char *p, int value) {
    char digits[8];
    int n = 0;
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    *p++ = '[';
    for (int i = n; i < 3; ++i)
        *p++ = ' ';
    while (n > 0)
        *p++ = digits[--n];
    std::memcpy(p, " ] ", 3);
    return p + 3;
}

} // namespace

void list_line() {
    char *const start = listing.room(line_room);
    char *p = put_line_number(start, static_cast<std::uint64_t>(state.global_line));
    *p++ = ' ';
    if (state.list_count != 0 || state.show_address) {
        p = put_hex_digits(p, state.stmt_start, 4);
    } else {
        std::memset(p, ' ', 4);
        p += 4;
    }
    int shown = state.list_count < 6 ? state.list_count : 6;
    for (int i = 0; i < shown; ++i) {
        *p++ = ' ';
        p = put_hex_digits(p, state.list_bytes[i], 2);
    }
    std::size_t pad = static_cast<std::size_t>(3 * (6 - shown)) + 2;
    std::memset(p, ' ', pad);
    p += pad;
    if (state.cycles_on && state.line_cycles != 0) {
        p = put_cycle_field(p, state.line_cycles);
    } else {
        std::memset(p, ' ', 7);
        p += 7;
    }
    std::size_t text = state.src_length;
    std::memcpy(p, state.src_line, text);
    p += text;
    for (int i = 6; i < state.list_count; ++i) {
        if ((i - 6) % 6 == 0) {
            std::memcpy(p, "\n         ", 10);
            p += 10;
        }
        *p++ = ' ';
        p = put_hex_digits(p, state.list_bytes[i], 2);
    }
    *p++ = '\n';
    listing.commit(static_cast<std::size_t>(p - start));
}

void print_cycle_total() {
    if (state.pass_number != 2 || state.cycle_total == 0) return;
    listing.put("  Cycles Counted:  ");
    listing.put_dec(state.cycle_total);
    listing.put("\n\n");
}
