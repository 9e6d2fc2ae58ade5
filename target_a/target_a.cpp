// Target A: two accumulators, a 16-bit index register X, instructions of one
// to three bytes whose memory forms differ by fixed opcode offsets.
#include <iterator>

#include "assembler.h"
#include "emission.h"

namespace {

// Turns a mnemonic's stored opcode and class, plus the operand text held in the shared state, into
// machine bytes. The class picks the path: inherent and relative statements are encoded at once,
// while the rest first have their operand text classified as immediate, indexed or memory. The
// encoders then read the operand through the shared scan position, so they must consume its parts
// from left to right. Along the way they record the addressing form in state and correct its cycle
// count for the form chosen.
enum : std::int16_t {
    cls_indexed_or_extended = 15,
    cls_word_immediate = 16,
};

// mode_memory stands for both direct and extended addressing. The text alone cannot tell them
// apart, so encode_general decides between them once the address has been evaluated.
enum operand_mode { mode_immediate = 0, mode_indexed = 1, mode_memory = 2 };

// The bsr row has the same value, but it is of the relative class and never reaches the comparison
// with this constant.
constexpr std::uint16_t opcode_jsr = 0x8D;

// A row's stored opcode is its immediate form, or where that form would be;
// the memory forms lie at fixed distances above it. Indexed-or-extended rows
// store the indexed form, so their extended form lies form_extended -
// form_indexed above that.
constexpr std::uint16_t form_direct = 0x10;
// For adda, stored as 0x8B, the distances give 0x9B direct, 0xAB indexed and 0xBB extended.
constexpr std::uint16_t form_indexed = 0x20;
constexpr std::uint16_t form_extended = 0x30;

} // namespace

// The class decides which encoder reads the operand, so it must be one that encode_instruction
// handles. Synonyms are separate rows with equal opcodes, such as bcc and bhs or asl and lsl. The
// last column is the base that the cycle corrections in the encoders are meant for.
constexpr opcode_entry target_opcodes[] = {
    {"aba", cls_inherent, 0x1B, 2},
    {"abx", cls_inherent, 0x3A, 3},
    {"adca", cls_general, 0x89, 2},
    {"adcb", cls_general, 0xC9, 2},
    {"adda", cls_general, 0x8B, 2},
    {"addb", cls_general, 0xCB, 2},
    {"addd", cls_word_immediate, 0xC3, 4},
    {"anda", cls_general, 0x84, 2},
    {"andb", cls_general, 0xC4, 2},
    {"asl", cls_indexed_or_extended, 0x68, 6},
    {"asla", cls_inherent, 0x48, 2},
    {"aslb", cls_inherent, 0x58, 2},
    {"asld", cls_inherent, 0x05, 3},
    {"asr", cls_indexed_or_extended, 0x67, 6},
    {"asra", cls_inherent, 0x47, 2},
    {"asrb", cls_inherent, 0x57, 2},
    {"bcc", cls_relative, 0x24, 4},
    {"bcs", cls_relative, 0x25, 4},
    {"beq", cls_relative, 0x27, 4},
    {"bge", cls_relative, 0x2C, 4},
    {"bgt", cls_relative, 0x2E, 4},
    {"bhi", cls_relative, 0x22, 4},
    {"bhs", cls_relative, 0x24, 4},
    {"bita", cls_general, 0x85, 2},
    {"bitb", cls_general, 0xC5, 2},
    {"ble", cls_relative, 0x2F, 4},
    {"blo", cls_relative, 0x25, 4},
    {"bls", cls_relative, 0x23, 4},
    {"blt", cls_relative, 0x2D, 4},
    {"bmi", cls_relative, 0x2B, 4},
    {"bne", cls_relative, 0x26, 4},
    {"bpl", cls_relative, 0x2A, 4},
    {"bra", cls_relative, 0x20, 4},
    {"brn", cls_relative, 0x21, 3},
    {"bsr", cls_relative, 0x8D, 8},
    {"bvc", cls_relative, 0x28, 4},
    {"bvs", cls_relative, 0x29, 4},
    {"cba", cls_inherent, 0x11, 2},
    {"clc", cls_inherent, 0x0C, 2},
    {"cli", cls_inherent, 0x0E, 2},
    {"clr", cls_indexed_or_extended, 0x6F, 6},
    {"clra", cls_inherent, 0x4F, 2},
    {"clrb", cls_inherent, 0x5F, 2},
    {"clv", cls_inherent, 0x0A, 2},
    {"cmpa", cls_general, 0x81, 2},
    {"cmpb", cls_general, 0xC1, 2},
    {"com", cls_indexed_or_extended, 0x63, 6},
    {"coma", cls_inherent, 0x43, 2},
    {"comb", cls_inherent, 0x53, 2},
    {"cpx", cls_word_immediate, 0x8C, 3},
    {"daa", cls_inherent, 0x19, 2},
    {"dec", cls_indexed_or_extended, 0x6A, 6},
    {"deca", cls_inherent, 0x4A, 2},
    {"decb", cls_inherent, 0x5A, 2},
    {"des", cls_inherent, 0x34, 4},
    {"dex", cls_inherent, 0x09, 4},
    {"eora", cls_general, 0x88, 2},
    {"eorb", cls_general, 0xC8, 2},
    {"inc", cls_indexed_or_extended, 0x6C, 6},
    {"inca", cls_inherent, 0x4C, 2},
    {"incb", cls_inherent, 0x5C, 2},
    {"incrb", cls_inherent, 0x5C, 2},
    {"ins", cls_inherent, 0x31, 4},
    {"inx", cls_inherent, 0x08, 4},
    {"jmp", cls_indexed_or_extended, 0x6E, 3},
    {"jsr", cls_no_immediate, 0x8D, 7},
    {"ldaa", cls_general, 0x86, 2},
    {"ldab", cls_general, 0xC6, 2},
    {"ldd", cls_word_immediate, 0xCC, 3},
    {"lds", cls_word_immediate, 0x8E, 3},
    {"ldx", cls_word_immediate, 0xCE, 3},
    {"lsl", cls_indexed_or_extended, 0x68, 6},
    {"lsla", cls_inherent, 0x48, 2},
    {"lslb", cls_inherent, 0x58, 2},
    {"lsld", cls_inherent, 0x05, 3},
    {"lsr", cls_indexed_or_extended, 0x64, 6},
    {"lsra", cls_inherent, 0x44, 2},
    {"lsrb", cls_inherent, 0x54, 2},
    {"lsrd", cls_inherent, 0x04, 3},
    {"mul", cls_inherent, 0x3D, 10},
    {"neg", cls_indexed_or_extended, 0x60, 6},
    {"nega", cls_inherent, 0x40, 2},
    {"negb", cls_inherent, 0x50, 2},
    {"nop", cls_inherent, 0x01, 2},
    {"oraa", cls_general, 0x8A, 2},
    {"orab", cls_general, 0xCA, 2},
    {"psha", cls_inherent, 0x36, 4},
    {"pshb", cls_inherent, 0x37, 4},
    {"pshx", cls_inherent, 0x3C, 4},
    {"pula", cls_inherent, 0x32, 4},
    {"pulb", cls_inherent, 0x33, 4},
    {"pulx", cls_inherent, 0x38, 5},
    {"rol", cls_indexed_or_extended, 0x69, 6},
    {"rola", cls_inherent, 0x49, 2},
    {"rolb", cls_inherent, 0x59, 2},
    {"ror", cls_indexed_or_extended, 0x66, 6},
    {"rora", cls_inherent, 0x46, 2},
    {"rorb", cls_inherent, 0x56, 2},
    {"rti", cls_inherent, 0x3B, 10},
    {"rts", cls_inherent, 0x39, 5},
    {"sba", cls_inherent, 0x10, 2},
    {"sbca", cls_general, 0x82, 2},
    {"sbcb", cls_general, 0xC2, 2},
    {"sec", cls_inherent, 0x0D, 2},
    {"sei", cls_inherent, 0x0F, 2},
    {"sev", cls_inherent, 0x0B, 2},
    {"staa", cls_no_immediate, 0x87, 3},
    {"stab", cls_no_immediate, 0xC7, 3},
    {"std", cls_no_immediate, 0xCD, 3},
    {"sts", cls_no_immediate, 0x8F, 4},
    {"stx", cls_no_immediate, 0xCF, 4},
    {"suba", cls_general, 0x80, 2},
    {"subb", cls_general, 0xC0, 2},
    {"subd", cls_word_immediate, 0x83, 3},
    {"swi", cls_inherent, 0x3F, 12},
    {"tab", cls_inherent, 0x16, 2},
    {"tap", cls_inherent, 0x06, 2},
    {"tba", cls_inherent, 0x17, 2},
    {"tpa", cls_inherent, 0x07, 2},
    {"tst", cls_indexed_or_extended, 0x6D, 6},
    {"tsta", cls_inherent, 0x4D, 2},
    {"tstb", cls_inherent, 0x5D, 2},
    {"tsx", cls_inherent, 0x30, 4},
    {"txs", cls_inherent, 0x35, 4},
    {"wai", cls_inherent, 0x3E, 9},
};
static_assert(names_pack_once(target_opcodes), "each mnemonic packs into one word, once");
const std::size_t target_opcode_count = std::size(target_opcodes);

namespace {

// Matches x in either case, but only as a whole word, so a symbol that merely begins with x is not
// taken for the register. The second character is read only after an x was found, so an empty
// operand is not read past its end.
bool names_index_register(const char *text) {
    return to_lower(text[0]) == 'x' && ends_word(text[1]);
}

// Classifies the operand from its text without moving the scan position, which leaves the encoders
// to start at its first character. A lone x is indexed, and so is text with a comma before the
// first delimiter, such as "5,x" or ",x".
int choose_operand_mode() {
    const char *text = state.operand_text;
    int mode = mode_memory;
    if (names_index_register(text)) {
        // An x followed by something other than a delimiter stays a memory operand, and the search
        // for a comma is skipped.
        if (is_delimiter(text[1])) mode = mode_indexed;
    } else {
        // A blank ends the search: in "5 ,x" the comma is comment.
        for (const char *p = text; !is_delimiter(*p); ++p) {
            if (*p == ',') {
                mode = mode_indexed;
                break;
            }
        }
    }
    // Tested last so that it overrides the comma search: "#5,x" is immediate.
    if (text[0] == '#') mode = mode_immediate;
    return mode;
}

// Expects the opcode already in its indexed form. Both ",x" and a lone "x" mean offset 0;
// otherwise the offset is evaluated first and the comma and x must follow. "adda 5,x" thus gives
// 0xAB 0x05. A malformed operand only draws a warning, and two bytes are still emitted.
void encode_indexed(std::uint16_t opcode) {
    state.addressing_form = "indexed";
    std::uint16_t offset = 0;
    if (scan_char() == ',' || names_index_register(state.operand_text)) {
        if (scan_char() == ',') ++state.scan_pos;
        if (to_lower(scan_char()) != 'x') diag_warning("Indexed Addressing Assumed");
    } else {
        offset = evaluate_expression().value;
        char separator = take_char();
        if (separator != ',' || to_lower(scan_char()) != 'x')
            diag_warning("Indexed Addressing Assumed");
    }
    // The offset byte is unsigned. An offset of 256 is reported and emitted as 0x00, and -1 is
    // reported and emitted as 0xFF.
    if (as_signed(offset) < 0 || as_signed(offset) > 255) diag_warning("Value Truncated");
    emit_bytes(opcode, low_byte(offset), 0, 2);
}

// Takes the immediate form of the opcode and adds the distance of the form chosen. The
// word-immediate and no-immediate classes come here too, but only after encode_instruction has
// dealt with their immediate case, because the one here emits a single operand byte.
void encode_general(std::uint16_t opcode, int mode) {
    switch (mode) {
    case mode_immediate:
        state.addressing_form = "immediate";
        // Steps over the '#', so that the expression starts at the value itself.
        take_char();
        emit_bytes(opcode, byte_operand(evaluate_expression()), 0, 2);
        return;
    case mode_indexed:
        state.line_cycles += 3;
        encode_indexed(opcode + form_indexed);
        return;
    case mode_memory: {
        const expression_result address = evaluate_expression();
        const std::int16_t value = as_signed(address.value);
        // Without a stated form the value decides: 0x00FF goes direct in two bytes, 0x0100
        // extended in three. Addresses from 0x8000 up are negative as signed values and so fall to
        // extended. A stated form decides regardless of the value.
        const bool direct = address.form == operand_form::any
                                ? value >= 0 && value <= 255
                                : address.form == operand_form::short_form;
        if (direct) {
            state.addressing_form = "direct";
            emit_bytes(opcode + form_direct, low_byte(address.value), 0, 2);
            state.line_cycles += 1;
        } else {
            state.addressing_form = "extended";
            // A value of 0 to 255 gets here only if its form is neither any nor short. The flag
            // therefore marks a forward reference kept at three bytes although its value would fit
            // in two.
            state.forced_long_form = address.forward && value >= 0 && value <= 255;
            emit_bytes(opcode + form_extended, high_byte(address.value), low_byte(address.value),
                       3);
            state.line_cycles += 2;
        }
        return;
    }
    default: diag_error("Unknown Addressing Mode");
    }
}

// The offset counts from the byte after the two-byte instruction: at 0x1000, a branch to 0x1010
// holds 0x0E. An unresolved target leaves the branch pointing at itself, so the statement takes
// two bytes in either pass and later labels stay put.
void encode_branch(std::uint16_t opcode) {
    std::uint16_t offset = 0xFFFE; // a branch to itself
    const expression_result target = evaluate_expression();
    if (target.ok) offset = static_cast<std::uint16_t>(target.value - (state.location + 2));
    // Only pass 2 knows every target.
    if (state.pass_number == 2 && (as_signed(offset) > 127 || as_signed(offset) < -128)) {
        diag_error("Branch out of Range");
        offset = 0xFFFE;
    }
    emit_bytes(opcode, low_byte(offset), 0, 2);
}

} // namespace

// Nothing to prepare: X is recognised in the operand text and is not a symbol.
void target_init() {}

// Dispatches in two steps, because the second group of classes needs the operand mode and the
// first does not.
void encode_instruction(std::int16_t opcode, std::int16_t op_class) {
    const std::uint16_t op = static_cast<std::uint16_t>(opcode);
    // Inherent and relative forms have no choice of mode, nor its scan.
    switch (op_class) {
    case cls_inherent:
        state.addressing_form = "inherent";
        emit_byte(op);
        return;
    case cls_relative:
        state.addressing_form = "relative";
        encode_branch(op);
        return;
    default: break;
    }
    int mode = choose_operand_mode();
    switch (op_class) {
    case cls_general: encode_general(op, mode); return;
    case cls_no_immediate:
        if (mode == mode_immediate) {
            diag_error("Immediate Addressing Illegal");
            return;
        }
        // encode_general adds 3 for the indexed form, so jsr ends up with 1 more than its row.
        if (op == opcode_jsr && mode == mode_indexed) state.line_cycles -= 2;
        encode_general(op, mode);
        return;
    // These rows have no direct form, so even a small address takes two bytes: "neg 5" gives 0x70
    // 0x00 0x05.
    case cls_indexed_or_extended: {
        if (mode == mode_indexed) {
            state.line_cycles += 1;
            encode_indexed(op);
            return;
        }
        const std::uint16_t address = evaluate_expression().value;
        state.addressing_form = "extended";
        emit_bytes(op + (form_extended - form_indexed), high_byte(address), low_byte(address), 3);
        return;
    }
    // Only the immediate form differs from the general class, with a 16-bit operand, high byte
    // first: ldx with 0x1234 gives 0xCE 0x12 0x34.
    case cls_word_immediate:
        if (mode == mode_immediate) {
            state.addressing_form = "immediate";
            take_char();
            const std::uint16_t value = evaluate_expression().value;
            emit_bytes(op, high_byte(value), low_byte(value), 3);
            return;
        }
        encode_general(op, mode);
        return;
    // Reached when a table row carries a class that neither switch handles.
    default: diag_fatal("Error in Mnemonic table");
    }
}
