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
    {.mnemonic = "coma", .op_class = 0, .opcode = 0xB4},
    {.mnemonic = "decx", .op_class = 0, .opcode = 0xB8},
    {.mnemonic = "decy", .op_class = 0, .opcode = 0xB9},
    {.mnemonic = "dex", .op_class = 0, .opcode = 0xB8},
    {.mnemonic = "dey", .op_class = 0, .opcode = 0xB9},
    {.mnemonic = "incx", .op_class = 0, .opcode = 0xA8},
    {.mnemonic = "incy", .op_class = 0, .opcode = 0xA9},
    {.mnemonic = "inx", .op_class = 0, .opcode = 0xA8},
    {.mnemonic = "iny", .op_class = 0, .opcode = 0xA9},
    {.mnemonic = "nop", .op_class = 0, .opcode = 0x20},
    {.mnemonic = "rola", .op_class = 0, .opcode = 0xB5},
    {.mnemonic = "rrb", .op_class = 0, .opcode = 0xB1},
    {.mnemonic = "rti", .op_class = 0, .opcode = 0xB2},
    {.mnemonic = "rts", .op_class = 0, .opcode = 0xB3},
    {.mnemonic = "stop", .op_class = 0, .opcode = 0xB6},
    {.mnemonic = "tax", .op_class = 0, .opcode = 0xBC},
    {.mnemonic = "tay", .op_class = 0, .opcode = 0xBD},
    {.mnemonic = "txa", .op_class = 0, .opcode = 0xAC},
    {.mnemonic = "tya", .op_class = 0, .opcode = 0xAD},
    {.mnemonic = "wait", .op_class = 0, .opcode = 0xB7},
    // 1: immediate, indirect or direct
    {.mnemonic = "add", .op_class = 1, .opcode = 0xE2},
    {.mnemonic = "adda", .op_class = 1, .opcode = 0xE2},
    {.mnemonic = "and", .op_class = 1, .opcode = 0xE5},
    {.mnemonic = "anda", .op_class = 1, .opcode = 0xE5},
    {.mnemonic = "cmp", .op_class = 1, .opcode = 0xE4},
    {.mnemonic = "cmpa", .op_class = 1, .opcode = 0xE4},
    {.mnemonic = "lda", .op_class = 1, .opcode = 0xE0},
    {.mnemonic = "sub", .op_class = 1, .opcode = 0xE3},
    {.mnemonic = "suba", .op_class = 1, .opcode = 0xE3},
    // 3: 5-bit branches
    {.mnemonic = "bcc", .op_class = 3, .opcode = 0x40},
    {.mnemonic = "bcs", .op_class = 3, .opcode = 0x60},
    {.mnemonic = "beq", .op_class = 3, .opcode = 0x20},
    {.mnemonic = "bhs", .op_class = 3, .opcode = 0x40},
    {.mnemonic = "blo", .op_class = 3, .opcode = 0x60},
    {.mnemonic = "bne", .op_class = 3, .opcode = 0x00},
    // 6: indirect or direct
    {.mnemonic = "dec", .op_class = 6, .opcode = 0xE7},
    {.mnemonic = "inc", .op_class = 6, .opcode = 0xE6},
    {.mnemonic = "sta", .op_class = 6, .opcode = 0xE1},
    // 17: bit test and branch
    {.mnemonic = "brclr", .op_class = 17, .opcode = 0xC0},
    {.mnemonic = "brset", .op_class = 17, .opcode = 0xC8},
    // 18: bit set and clear
    {.mnemonic = "bclr", .op_class = 18, .opcode = 0xD0},
    {.mnemonic = "bset", .op_class = 18, .opcode = 0xD8},
    // 25: on the accumulator's location
    {.mnemonic = "asla", .op_class = 25, .opcode = 0xFA},
    {.mnemonic = "clra", .op_class = 25, .opcode = 0xFB},
    {.mnemonic = "deca", .op_class = 25, .opcode = 0xFF},
    {.mnemonic = "inca", .op_class = 25, .opcode = 0xFE},
    // 26: branch on the accumulator
    {.mnemonic = "bam", .op_class = 26, .opcode = 0xCF},
    {.mnemonic = "bap", .op_class = 26, .opcode = 0xC7},
    // 27 to 31: the move family, all on opcode 0xB0
    {.mnemonic = "clrx", .op_class = 27, .opcode = 0xB0},
    {.mnemonic = "clry", .op_class = 28, .opcode = 0xB0},
    {.mnemonic = "ldxi", .op_class = 29, .opcode = 0xB0},
    {.mnemonic = "ldyi", .op_class = 30, .opcode = 0xB0},
    {.mnemonic = "mvi", .op_class = 31, .opcode = 0xB0},
    // 32: 12-bit jumps
    {.mnemonic = "jmp", .op_class = 32, .opcode = 0x90},
    {.mnemonic = "jsr", .op_class = 32, .opcode = 0x80},
};

} // namespace asm_b
