// The pass-2 listing: line number, address, up to six code bytes, the cycle
// count and the source text, then continuation lines of six bytes each.
#include <cstring>

#include "assembler.h"

// A listing line is formatted in place in the stream's buffer: it is most of
// the output, and one bounded write per line keeps it cheap.
constexpr std::size_t line_room = 1024 + src_line_size;

void list_line() {
    char *const start = listing.room(line_room);
    char *p = format_dec(start, state.global_line, 4);
    *p++ = ' ';
    if (state.list_count != 0 || state.show_address) {
        p = format_hex(p, state.stmt_start, 4);
    } else {
        std::memset(p, ' ', 4);
        p += 4;
    }
    int shown = state.list_count < 6 ? state.list_count : 6;
    for (int i = 0; i < shown; ++i) {
        *p++ = ' ';
        p = format_hex(p, state.list_bytes[i], 2);
    }
    std::size_t pad = static_cast<std::size_t>(3 * (6 - shown)) + 2;
    std::memset(p, ' ', pad);
    p += pad;
    if (state.cycles_on && state.line_cycles != 0) {
        *p++ = '[';
        p = format_dec(p, state.line_cycles, 1, 3);
        std::memcpy(p, " ] ", 3);
        p += 3;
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
        p = format_hex(p, state.list_bytes[i], 2);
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
