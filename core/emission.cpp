// Every byte a statement produces passes through emit_byte. Pass 2 gathers
// the bytes into S1 records of up to 32 bytes for the object file.
#include "assembler.h"

namespace {

void check_object() {
    if (state.object.failed()) diag_fatal("Error writing object file");
}

char *hex_pair(char *p, unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    *p++ = digits[(value >> 4) & 0xF];
    *p++ = digits[value & 0xF];
    return p;
}

void put_hex_byte(std::uint16_t value) {
    state.object.put_hex(low_byte(value), 2, true);
}

} // namespace

void emit_byte(std::uint16_t value) {
    ++state.location;
    if (state.pass_number == 1) return;
    if (state.listing_on && state.list_count < 64)
        state.list_bytes[state.list_count++] = static_cast<std::uint8_t>(value);
    state.rec_bytes[state.rec_count++] = static_cast<std::uint8_t>(value);
    // A record never runs on past $FFFF: its bytes would load at $10000.
    if (state.rec_count == 32 || state.location == 0) flush_record();
}

void emit_word(std::uint16_t value) {
    emit_byte(high_byte(value));
    emit_byte(low_byte(value));
}

void flush_record() {
    if (state.pass_number == 1 || state.rec_count == 0) {
        state.rec_address = state.location;
        state.rec_count = 0;
        return;
    }
    // The record is formatted in place: "S1", count, address, data,
    // checksum and CR LF, at most 2 + 2 * 36 + 2 characters.
    char *const start = state.object.room(80);
    char *p = start;
    *p++ = 'S';
    *p++ = '1';
    std::uint16_t count = static_cast<std::uint16_t>(state.rec_count + 3);
    unsigned sum = count + high_byte(state.rec_address) + low_byte(state.rec_address);
    p = hex_pair(p, count);
    p = hex_pair(p, high_byte(state.rec_address));
    p = hex_pair(p, low_byte(state.rec_address));
    for (int i = 0; i < state.rec_count; ++i) {
        p = hex_pair(p, state.rec_bytes[i]);
        sum += state.rec_bytes[i];
    }
    p = hex_pair(p, ~sum);
    *p++ = '\r';
    *p++ = '\n';
    state.object.commit(static_cast<std::size_t>(p - start));
    check_object();
    state.rec_address = state.location;
    state.rec_count = 0;
}

void write_end_record() {
    out_stream &obj = state.object;
    obj.put("S9", 2);
    put_hex_byte(3);
    put_hex_byte(high_byte(state.entry_point));
    put_hex_byte(low_byte(state.entry_point));
    put_hex_byte(static_cast<std::uint16_t>(
        ~(3u + high_byte(state.entry_point) + low_byte(state.entry_point))));
    obj.put("\r\n", 2);
    // A full disk often shows only here; report it before anything else is printed.
    obj.flush();
    check_object();
}
