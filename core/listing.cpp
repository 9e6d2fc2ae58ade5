// The pass-2 listing: line number, address, up to six code bytes, the cycle
// count and the source text, then continuation lines of six bytes each.
#include "assembler.h"

void list_line() {
    listing.put_dec(state.global_line, 4);
    listing.put(' ');
    if (state.list_count != 0 || state.show_address)
        listing.put_hex(state.stmt_start, 4);
    else
        listing.put_blanks(4);
    int shown = state.list_count < 6 ? state.list_count : 6;
    for (int i = 0; i < shown; ++i) {
        listing.put(' ');
        listing.put_hex(state.list_bytes[i], 2);
    }
    listing.put_blanks(static_cast<std::size_t>(3 * (6 - shown)) + 2);
    if (state.cycles_on && state.line_cycles != 0) {
        listing.put('[');
        listing.put_dec_right(state.line_cycles, 3);
        listing.put(" ] ");
    } else {
        listing.put_blanks(7);
    }
    listing.put(state.src_line);
    for (int i = 6; i < state.list_count; ++i) {
        if ((i - 6) % 6 == 0) listing.put("\n         ");
        listing.put(' ');
        listing.put_hex(state.list_bytes[i], 2);
    }
    listing.put('\n');
}

void print_cycle_total() {
    if (state.pass_number != 2 || state.cycle_total == 0) return;
    listing.put("  Cycles Counted:  ");
    listing.put_dec(state.cycle_total);
    listing.put("\n\n");
}
