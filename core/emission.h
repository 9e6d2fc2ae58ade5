// Every byte a statement produces, kept inline beside the file that gathers
// them, as a statement emits each byte through here.
#pragma once

#include <cstdint>

#include "assembler.h"

// Pass 2's part of emit_byte: the listing's copy, the pending record and the
// host's copy.
void gather_byte(std::uint8_t value);
// Every byte a statement produces; pass 1 only counts them.
inline void emit_byte(std::uint16_t value) {
    ++state.location;
    if (state.pass_number != 1) gather_byte(static_cast<std::uint8_t>(value));
}
inline void emit_word(std::uint16_t value) {
    emit_byte(high_byte(value));
    emit_byte(low_byte(value));
}

// Pass 2's part of emit_bytes.
void gather_bytes(std::uint8_t first, std::uint8_t second, std::uint8_t third, int count);
// The first count (1 to 3) of these bytes, as emit_byte gives them one by
// one: an instruction's bytes, whose tests pass 2 makes once for all.
inline void emit_bytes(std::uint16_t first, std::uint16_t second, std::uint16_t third, int count) {
    if (state.pass_number == 1) {
        state.location = static_cast<std::uint16_t>(state.location + count);
        return;
    }
    gather_bytes(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second),
                 static_cast<std::uint8_t>(third), count);
}
