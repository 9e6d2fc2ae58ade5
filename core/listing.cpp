// The pass-2 listing: line number, address, up to six code bytes, the cycle
// count and the source text, then continuation lines of six bytes each. A
// '-' after the line number marks a line a condition skipped, a '+' a line
// of a macro's expansion.
#include <cstring>

#include "assembler.h"

// A listing line is formatted in place in the stream's buffer: it is most of
// the output, and one bounded write per line keeps it cheap. The room also
// lets pieces be copied in whole words past their ends.
constexpr std::size_t line_room = 1024 + src_line_size;

namespace {

// The line number's text, in state and at out, where the last one's text
// already stands: counted up by one in place in both when the line follows
// that one (the carry stops at a digit below 9 or grows the text by a
// leading 1); formatted afresh otherwise. Writing both byte by byte spares
// the processor a wide read of bytes just written, which would wait for
// them.
void update_line_number(char *out) {
    char *text = state.listed_line_text;
    int &length = state.listed_line_length;
    if (state.listed_line >= 0 && state.global_line == state.listed_line + 1) {
        int i = length - 1;
        for (; i >= 0 && text[i] == '9'; --i)
            text[i] = out[i] = '0';
        if (i >= 0) {
            out[i] = ++text[i];
        } else {
            std::memmove(text + 1, text, static_cast<std::size_t>(length));
            text[0] = '1';
            ++length;
            std::memcpy(out, text, sizeof state.listed_line_text);
        }
    } else {
        length = static_cast<int>(format_dec(text, state.global_line, 4) - text);
        std::memcpy(out, text, sizeof state.listed_line_text);
    }
    state.listed_line = state.global_line;
}

} // namespace

void list_line() {
    char *const start = listing.room(line_room);
    std::memcpy(start, state.listed_line_text, sizeof state.listed_line_text);
    update_line_number(start);
    char *p = start + state.listed_line_length;
    *p++ = state.line_skipped ? '-' : state.line_expanded ? '+' : ' ';
    // The address, six bytes and the cycle count are written over blanks
    // laid down at once: one fill of a fixed size is a few wide stores.
    constexpr std::size_t address_width = 4, bytes_width = 3 * 6 + 2, cycles_width = 7;
    std::memset(p, ' ', address_width + bytes_width + cycles_width);
    if (state.list_count != 0 || state.show_address) format_hex(p, state.stmt_start, 4);
    p += address_width;
    int shown = state.list_count < 6 ? state.list_count : 6;
    for (int i = 0; i < shown; ++i)
        format_hex(p + 3 * i + 1, state.list_bytes[i], 2);
    p += bytes_width;
    if (state.cycles_on && state.line_cycles != 0) {
        *p++ = '[';
        p = format_dec(p, state.line_cycles, 1, 3);
        std::memcpy(p, " ] ", 3);
        p += 3;
    } else {
        p += cycles_width;
    }
    // src_line's size is a multiple of 16, so the last piece stays inside it.
    static_assert(src_line_size % 16 == 0, "src_line is copied in pieces of 16 bytes");
    for (std::size_t i = 0; i < state.src_length; i += 16)
        std::memcpy(p + i, state.src_line + i, 16);
    p += state.src_length;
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
