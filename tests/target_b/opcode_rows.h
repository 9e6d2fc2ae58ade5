// Target B's instruction set as the manual groups it: class, then the
// mnemonics with their base opcodes. Typed in here on its own, so that the
// program's table can be checked against it.
#pragma once

#include <cstdint>

namespace asm_b {

struct manual_row {
    const char *mnemonic;
    int op_class;
    std::uint16_t opcode;
};

inline constexpr manual_row manual_rows[] = {
    // 0: no operand
    {"coma", 0, 0xB4},
    {"decx", 0, 0xB8},
    {"decy", 0, 0xB9},
    {"dex", 0, 0xB8},
    {"dey", 0, 0xB9},
    {"incx", 0, 0xA8},
    {"incy", 0, 0xA9},
    {"inx", 0, 0xA8},
    {"iny", 0, 0xA9},
    {"nop", 0, 0x20},
    {"rola", 0, 0xB5},
    {"rrb", 0, 0xB1},
    {"rti", 0, 0xB2},
    {"rts", 0, 0xB3},
    {"stop", 0, 0xB6},
    {"tax", 0, 0xBC},
    {"tay", 0, 0xBD},
    {"txa", 0, 0xAC},
    {"tya", 0, 0xAD},
    {"wait", 0, 0xB7},
    // 1: immediate, indirect or direct
    {"add", 1, 0xE2},
    {"adda", 1, 0xE2},
    {"and", 1, 0xE5},
    {"anda", 1, 0xE5},
    {"cmp", 1, 0xE4},
    {"cmpa", 1, 0xE4},
    {"lda", 1, 0xE0},
    {"sub", 1, 0xE3},
    {"suba", 1, 0xE3},
    // 3: 5-bit branches
    {"bcc", 3, 0x40},
    {"bcs", 3, 0x60},
    {"beq", 3, 0x20},
    {"bhs", 3, 0x40},
    {"blo", 3, 0x60},
    {"bne", 3, 0x00},
    // 6: indirect or direct
    {"dec", 6, 0xE7},
    {"inc", 6, 0xE6},
    {"sta", 6, 0xE1},
    // 17: bit test and branch
    {"brclr", 17, 0xC0},
    {"brset", 17, 0xC8},
    // 18: bit set and clear
    {"bclr", 18, 0xD0},
    {"bset", 18, 0xD8},
    // 25: on the accumulator's location
    {"asla", 25, 0xFA},
    {"clra", 25, 0xFB},
    {"deca", 25, 0xFF},
    {"inca", 25, 0xFE},
    // 26: branch on the accumulator
    {"bam", 26, 0xCF},
    {"bap", 26, 0xC7},
    // 27 to 31: the move family, all on opcode 0xB0
    {"clrx", 27, 0xB0},
    {"clry", 28, 0xB0},
    {"ldxi", 29, 0xB0},
    {"ldyi", 30, 0xB0},
    {"mvi", 31, 0xB0},
    // 32: 12-bit jumps
    {"jmp", 32, 0x90},
    {"jsr", 32, 0x80},
};

} // namespace asm_b
