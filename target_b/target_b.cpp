// Target B: one accumulator and the data locations X and Y, all addressed as
// memory; 5-bit branches inside the opcode, bit instructions that may branch,
// and 12-bit jumps whose top four bits sit in the opcode byte.
#include <iterator>

#include "assembler.h"
#include "emission.h"

namespace {

// Encodes statements for a machine whose registers are ordinary data addresses, so many mnemonics
// are other instructions with a fixed operand. target_init must run first: it defines the register
// names as symbols and keeps their node numbers for the quick look-up of locations.
// encode_instruction then dispatches on the class, and the encoders consume the operand from left
// to right through the shared scan position, emitting bytes as they go. Statement lengths must
// agree between the passes, so unresolved or distant branch targets are replaced by a branch to
// itself.
enum : std::int16_t {
    cls_bit_branch = 17,
    cls_bit_set_clear = 18,
    cls_accumulator = 25,
    cls_accumulator_branch = 26,
    cls_clear_x = 27,
    cls_clear_y = 28,
    cls_load_x = 29,
    cls_load_y = 30,
    cls_move_immediate = 31,
    cls_long_jump = 32,
};

// Only the first character of the operand decides, and mode_direct is whatever remains. Whether a
// direct operand shrinks to a one-byte form is settled later, in encode_direct.
enum operand_mode { mode_immediate = 0, mode_indirect = 1, mode_direct = 2 };

// The registers as data locations.
constexpr std::uint16_t location_x = 0x80;
constexpr std::uint16_t location_y = 0x81;
// The accumulator rows are direct forms with this address: asla is add (0xE2 with the direct bits,
// 0xFA) applied to 0xFF, doubling the accumulator, and clra subtracts it from itself.
constexpr std::uint16_t location_a = 0xFF;

// These four are named because short_form must recognise the same values that the table stores.
constexpr std::uint16_t opcode_lda = 0xE0;
constexpr std::uint16_t opcode_sta = 0xE1;
constexpr std::uint16_t opcode_inc = 0xE6;
constexpr std::uint16_t opcode_dec = 0xE7;

} // namespace

// Several rows are special cases of others. bam and bap are brset and brclr with bit 7 already
// added, 0xC8 + 7 and 0xC0 + 7, and nop is beq with offset 0, which continues at the next
// instruction whether taken or not. The low five bits of the relative rows and the low three of
// the bit rows must stay clear, since the encoders add the offset or bit number there.
constexpr opcode_entry target_opcodes[] = {
    {"add", cls_general, 0xE2, 0},
    {"adda", cls_general, 0xE2, 0},
    {"and", cls_general, 0xE5, 0},
    {"anda", cls_general, 0xE5, 0},
    {"asla", cls_accumulator, 0xFA, 0},
    {"bam", cls_accumulator_branch, 0xCF, 0},
    {"bap", cls_accumulator_branch, 0xC7, 0},
    {"bcc", cls_relative, 0x40, 0},
    {"bclr", cls_bit_set_clear, 0xD0, 0},
    {"bcs", cls_relative, 0x60, 0},
    {"beq", cls_relative, 0x20, 0},
    {"bhs", cls_relative, 0x40, 0},
    {"blo", cls_relative, 0x60, 0},
    {"bne", cls_relative, 0x00, 0},
    {"brclr", cls_bit_branch, 0xC0, 0},
    {"brset", cls_bit_branch, 0xC8, 0},
    {"bset", cls_bit_set_clear, 0xD8, 0},
    {"clra", cls_accumulator, 0xFB, 0},
    {"clrx", cls_clear_x, 0xB0, 0},
    {"clry", cls_clear_y, 0xB0, 0},
    {"cmp", cls_general, 0xE4, 0},
    {"cmpa", cls_general, 0xE4, 0},
    {"coma", cls_inherent, 0xB4, 0},
    {"dec", cls_no_immediate, opcode_dec, 0},
    {"deca", cls_accumulator, 0xFF, 0},
    {"decx", cls_inherent, 0xB8, 0},
    {"decy", cls_inherent, 0xB9, 0},
    {"dex", cls_inherent, 0xB8, 0},
    {"dey", cls_inherent, 0xB9, 0},
    {"inc", cls_no_immediate, opcode_inc, 0},
    {"inca", cls_accumulator, 0xFE, 0},
    {"incx", cls_inherent, 0xA8, 0},
    {"incy", cls_inherent, 0xA9, 0},
    {"inx", cls_inherent, 0xA8, 0},
    {"iny", cls_inherent, 0xA9, 0},
    {"jmp", cls_long_jump, 0x90, 0},
    {"jsr", cls_long_jump, 0x80, 0},
    {"lda", cls_general, opcode_lda, 0},
    {"ldxi", cls_load_x, 0xB0, 0},
    {"ldyi", cls_load_y, 0xB0, 0},
    {"mvi", cls_move_immediate, 0xB0, 0},
    {"nop", cls_inherent, 0x20, 0},
    {"rola", cls_inherent, 0xB5, 0},
    {"rrb", cls_inherent, 0xB1, 0},
    {"rti", cls_inherent, 0xB2, 0},
    {"rts", cls_inherent, 0xB3, 0},
    {"sta", cls_no_immediate, opcode_sta, 0},
    {"stop", cls_inherent, 0xB6, 0},
    {"sub", cls_general, 0xE3, 0},
    {"suba", cls_general, 0xE3, 0},
    {"tax", cls_inherent, 0xBC, 0},
    {"tay", cls_inherent, 0xBD, 0},
    {"txa", cls_inherent, 0xAC, 0},
    {"tya", cls_inherent, 0xAD, 0},
    {"wait", cls_inherent, 0xB7, 0},
};
static_assert(names_pack_once(target_opcodes), "each mnemonic packs into one word, once");
const std::size_t target_opcode_count = std::size(target_opcodes);

namespace {

// A row's stored opcode is its indirect-through-X form; the other forms set
// these bits.
constexpr std::uint16_t form_immediate = 0x08;
// For lda, stored as 0xE0, the bits give 0xE8 immediate, 0xF0 indirect through Y and 0xF8 direct.
constexpr std::uint16_t form_indirect_y = 0x10;
constexpr std::uint16_t form_direct = 0x18;

// The symbols x, X, y and Y, in that order, as target_init makes them.
std::uint32_t register_nodes[4];

// A data location: most operands that name X or Y name nothing else, and
// skip the look-up.
expression_result evaluate_location(bool bracket_ends = false) {
    // The indices must follow the order of register_names in target_init; a swap would silently
    // turn X into Y. Anything else, the accumulator's name included, takes the ordinary
    // evaluation.
    switch (scan_char()) {
    case 'x': return evaluate_expression_at_name(register_nodes[0], 1, bracket_ends);
    case 'X': return evaluate_expression_at_name(register_nodes[1], 1, bracket_ends);
    case 'y': return evaluate_expression_at_name(register_nodes[2], 1, bracket_ends);
    case 'Y': return evaluate_expression_at_name(register_nodes[3], 1, bracket_ends);
    default: return evaluate_expression(bracket_ends);
    }
}

void emit_three_bytes(std::uint16_t first, std::uint16_t second, std::uint16_t third) {
    emit_byte(first);
    emit_byte(second);
    emit_byte(third);
}

// Indirect operands may be written "[x" with a closing bracket or ",x"; encode_indirect tells the
// two apart again.
int choose_operand_mode() {
    char first = state.operand_text[0];
    if (first == '[' || first == ',') return mode_indirect;
    if (first == '#') return mode_immediate;
    return mode_direct;
}

// The one-byte forms on the locations 0x80 to 0x83; 0 when the opcode has none.
std::uint16_t short_form(std::uint16_t opcode, std::uint16_t value) {
    // The caller must have checked that value lies in 0x80 to 0x83. The results agree with the
    // table's own mnemonics: inc on 0x80 gives 0xA8, which is incx, and lda on 0x81 gives 0xAD,
    // which is tya. None of them is 0, so 0 is free to mean that no short form exists.
    switch (opcode) {
    case opcode_inc: return value + 0x28;
    case opcode_dec: return value + 0x38;
    case opcode_lda: return 0xAC | (value - 0x80);
    case opcode_sta: return 0xBC | (value - 0x80);
    default: return 0;
    }
}

// The value picks the register, not the spelling, so an expression worth 0x81 works like y. "lda
// [y]" gives 0xF0.
void encode_indirect(std::uint16_t opcode) {
    state.addressing_form = "indirect";
    const char first = take_char();
    const std::uint16_t location = evaluate_location(first == '[').value;
    // Only the bracketed form needs a closing bracket; after a comma there is none to miss.
    if (scan_char() != ']' && first != ',') diag_warning("Missing ']'");
    if (location == location_x) {
        emit_byte(opcode);
    } else if (location == location_y) {
        emit_byte(opcode | form_indirect_y);
    } else {
        diag_error("Operand must be X or Y register");
        // One byte goes out even after the error, so the statement keeps the length of a correct
        // one.
        emit_byte(opcode);
    }
}

// "lda x" shrinks to 0xAC, while "add x" has no short form and becomes 0xFA 0x80.
void encode_direct(std::uint16_t opcode) {
    const expression_result address = evaluate_location();
    const std::uint16_t value = address.value;
    const std::uint16_t address_byte = byte_operand(address);
    // A value that was unknown in pass 1 must not shrink the statement in
    // pass 2, or every later label would move.
    if (value >= 0x80 && value <= 0x83 && !address.forward) {
        if (std::uint16_t byte = short_form(opcode, value)) {
            state.addressing_form = "short";
            emit_byte(byte);
            return;
        }
    }
    state.addressing_form = "direct";
    // Set only where the forward reference alone prevented the one-byte form, not where the opcode
    // lacks one.
    state.forced_long_form =
        value >= 0x80 && value <= 0x83 && address.forward && short_form(opcode, value) != 0;
    emit_byte(opcode | form_direct);
    emit_byte(address_byte);
}

void encode_general(std::uint16_t opcode, int mode) {
    switch (mode) {
    case mode_immediate: {
        state.addressing_form = "immediate";
        take_char();
        const std::uint16_t value = byte_operand(evaluate_expression());
        emit_byte(opcode | form_immediate);
        emit_byte(value);
        return;
    }
    case mode_indirect: encode_indirect(opcode); return;
    default: encode_direct(opcode);
    }
}

// Only pass 2 knows every target, so only pass 2 checks the range.
std::uint16_t checked_offset(std::uint16_t offset, int lowest, int highest, std::uint16_t fallback,
                             const char *message) {
    // In pass 1 the offset is returned as it is, however far off; callers cut it to its field, so
    // the length does not depend on it.
    if (state.pass_number == 2 && (as_signed(offset) < lowest || as_signed(offset) > highest)) {
        diag_error(message);
        return fallback;
    }
    return offset;
}

constexpr std::uint16_t self_3 = 0xFFFD; // a three-byte branch to itself

// The target of a three-byte branch, relative to the byte after it.
std::uint16_t long_branch_offset(const char *range_message) {
    // Used when the target cannot be evaluated, and again as the fallback when it is out of range.
    std::uint16_t offset = self_3;
    const expression_result target = evaluate_expression();
    // Counted from the start of the statement because callers have already emitted the two bytes
    // before the offset. With the statement at 0x100, a target of 0x110 gives 0x0D.
    if (target.ok) offset = static_cast<std::uint16_t>(target.value - (state.stmt_start + 3));
    return checked_offset(offset, -128, 127, self_3, range_message);
}

// Opcode and offset share one byte, and the offset counts from the byte after it. At 0x100, beq to
// 0xF8 has offset -9, whose low five bits are 0x17, giving 0x37. The reach is thus 15 bytes back
// to 16 ahead of the branch itself.
void encode_short_branch(std::uint16_t opcode) {
    state.addressing_form = "short relative";
    constexpr std::uint16_t self_1 = 0xFFFF;
    std::uint16_t offset = self_1;
    const expression_result target = evaluate_expression();
    if (target.ok) offset = static_cast<std::uint16_t>(target.value - (state.location + 1));
    offset = checked_offset(offset, -16, 15, self_1, "Branch out of Range");
    emit_byte(opcode + (offset & 0x1F));
}

// A separator that is not a comma is still consumed.
void expect_comma(void (*report)(const char *)) {
    // The caller chooses the severity: bit instructions pass diag_error, mvi only diag_warning.
    if (take_char() != ',') report("Missing comma");
    skip_scan_blanks();
}

// Serves bset and bclr in two bytes, and brset and brclr in three. "bset 3,x" gives 0xDB 0x80.
void encode_bit(std::uint16_t opcode, bool branches) {
    state.addressing_form = branches ? "bit test and relative" : "bit direct";
    const std::int16_t bit = as_signed(evaluate_expression().value);
    // Checked before anything is emitted, since a larger number would change the instruction:
    // brclr with bit 8 would be 0xC8, which is brset with bit 0.
    if (bit < 0 || bit > 7) {
        diag_error("Bit Number must be 0-7");
        return;
    }
    emit_byte(static_cast<std::uint16_t>(opcode + bit));
    expect_comma(diag_error);
    emit_byte(byte_operand(evaluate_location()));
    if (!branches) return;
    expect_comma(diag_error);
    emit_byte(low_byte(long_branch_offset("Branch out of Range")));
}

// The address comes first in both the source and the output: "mvi x,5" gives 0xB0 0x80 0x05, the
// same bytes as "ldxi 5".
void encode_move_immediate(std::uint16_t opcode) {
    state.addressing_form = "direct and immediate";
    const std::uint16_t address = byte_operand(evaluate_location());
    expect_comma(diag_warning);
    const std::uint16_t value = byte_operand(evaluate_expression());
    emit_three_bytes(opcode, address, value);
}

void encode_load(std::uint16_t opcode, std::uint16_t location) {
    state.addressing_form = "register and immediate";
    // The '#' is optional here, as the mnemonic already implies an immediate value.
    if (scan_char() == '#') take_char();
    emit_three_bytes(opcode, location, byte_operand(evaluate_expression()));
}

} // namespace

// Must run before any operand is evaluated, because evaluate_location relies on the stored nodes.
void target_init() {
    const char *const register_names[] = {"x", "X", "y", "Y"};
    for (std::size_t i = 0; i < std::size(register_names); ++i) {
        define_symbol(register_names[i], i < 2 ? location_x : location_y);
        // The node is taken to be the last entry of the symbol list, so it must be read right
        // after its definition, before another symbol is added.
        register_nodes[i] = static_cast<std::uint32_t>(state.symbols.size() - 1);
    }
    define_symbol("a", location_a);
    define_symbol("A", location_a);
}

void encode_instruction(std::int16_t opcode, std::int16_t op_class) {
    const std::uint16_t op = static_cast<std::uint16_t>(opcode);
    // Reads only the first operand character and moves nothing, so it does no harm to classes that
    // ignore the mode.
    const int mode = choose_operand_mode();
    switch (op_class) {
    case cls_inherent:
        state.addressing_form = "inherent";
        emit_byte(op);
        return;
    case cls_no_immediate:
        if (mode == mode_immediate) {
            diag_error("Immediate Addressing Illegal");
            return;
        }
        encode_general(op, mode);
        return;
    case cls_general: encode_general(op, mode); return;
    case cls_relative: encode_short_branch(op); return;
    case cls_bit_branch: encode_bit(op, true); return;
    case cls_bit_set_clear: encode_bit(op, false); return;
    case cls_accumulator:
        state.addressing_form = "accumulator";
        emit_byte(op);
        emit_byte(location_a);
        return;
    case cls_accumulator_branch:
        state.addressing_form = "accumulator and relative";
        emit_byte(op);
        emit_byte(location_a);
        emit_byte(low_byte(long_branch_offset("Branch out of range")));
        return;
    // Clearing is an immediate move of 0 to the register's address, so clrx gives 0xB0 0x80 0x00.
    case cls_clear_x:
    case cls_clear_y:
        state.addressing_form = "register";
        emit_three_bytes(op, op_class == cls_clear_x ? location_x : location_y, 0);
        return;
    case cls_load_x: encode_load(op, location_x); return;
    case cls_load_y: encode_load(op, location_y); return;
    case cls_move_immediate: encode_move_immediate(op); return;
    case cls_long_jump: {
        state.addressing_form = "12-bit address";
        // The limit of 12 bits keeps the high byte within the opcode's clear low four bits: jmp to
        // 0x123 gives 0x91 0x23.
        const std::uint16_t target = unsigned_operand(evaluate_expression(), 12);
        emit_byte(op | high_byte(target));
        emit_byte(low_byte(target));
        return;
    }
    default: diag_fatal("Error in Mnemonic table");
    }
}
