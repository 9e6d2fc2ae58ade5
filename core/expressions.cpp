// Expressions: terms joined by eight operators of one rank, read strictly
// from left to right, all arithmetic modulo 65536.
#include <string>

#include "assembler.h"

namespace {

// The evaluation in progress: what its terms asked for, and whether the
// last term failed (its error is reported). The terms set them here, not
// through a reference handed to each, which costs every operand a few
// instructions; each is a field of its own, so that the result is put
// together in a register, never read back through memory in one piece.
operand_form asked_form = operand_form::any;
bool named_forward = false;
bool term_failed = false;

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

std::uint16_t read_number(int radix) {
    std::uint16_t value = 0;
    for (;;) {
        int d = digit_value(scan_char());
        if (d >= radix) return value;
        value = static_cast<std::uint16_t>(value * radix + d);
        ++state.scan_pos;
    }
}

// A name not yet defined, or a forward record due on this line, asks for
// the long form unless '<' asked for the short one.
void note_forward() {
    named_forward = true;
    if (asked_form != operand_form::short_form) asked_form = operand_form::long_form;
}

std::uint16_t read_symbol() {
    const char *start = state.operand_text + state.scan_pos;
    std::size_t n = 0;
    while (is_symbol_char(start[n]))
        ++n;
    state.scan_pos += n;
    std::uint16_t value = 0;
    symbol_node *node = lookup_symbol(start, n);
    if (node != nullptr) {
        if (state.pass_number == 2) add_reference(node);
        value = node->value;
    } else if (state.pass_number == 1) {
        record_fwd_ref();
        note_forward();
    }
    if (state.host != nullptr)
        state.host->symbol_used(static_cast<std::size_t>(start - state.operand_text), n,
                                node != nullptr
                                    ? static_cast<std::uint32_t>(node - state.symbols.data())
                                    : memory_host::no_node);
    if (state.pass_number == 2 && take_due_fwd_ref()) note_forward();
    return value;
}

// A local label: the digits from start on and the '$' at scan_pos. Pass 2
// names a label missing from its stretch where the message can say more
// than the listing's form holds.
std::uint16_t read_local_label(std::size_t start) {
    ++state.scan_pos;
    const char *text = state.operand_text + start;
    std::size_t length = state.scan_pos - start;
    char key[label_size];
    symbol_node *node = find_symbol(key, local_symbol_key(text, length, key));
    std::uint16_t value = 0;
    if (node != nullptr) {
        if (state.pass_number == 2) add_reference(node);
        value = node->value;
    } else if (state.pass_number == 1) {
        record_fwd_ref();
        note_forward();
    } else if (state.gnu_form) {
        diag_error(("symbol Undefined on pass 2: " + std::string(text, length)).c_str());
    } else {
        diag_error("symbol Undefined on pass 2");
    }
    if (state.host != nullptr)
        state.host->symbol_used(start, length,
                                node != nullptr
                                    ? static_cast<std::uint32_t>(node - state.symbols.data())
                                    : memory_host::no_node);
    if (state.pass_number == 2 && take_due_fwd_ref()) note_forward();
    return value;
}

// Division by zero gives 0 in both passes, so sizes agree; only pass 2,
// where every symbol is known, reports it.
std::uint16_t divide(std::uint16_t left, std::uint16_t right, bool remainder) {
    std::int32_t a = as_signed(left), b = as_signed(right);
    if (b == 0) {
        if (state.pass_number == 2) diag_error("Division by zero");
        return 0;
    }
    return static_cast<std::uint16_t>(remainder ? a % b : a / b);
}

std::uint16_t combine(char op, std::uint16_t left, std::uint16_t right) {
    switch (op) {
    case '+': return static_cast<std::uint16_t>(left + right);
    case '-': return static_cast<std::uint16_t>(left - right);
    case '*': return static_cast<std::uint16_t>(static_cast<std::uint32_t>(left) * right);
    case '/': return divide(left, right, false);
    case '%': return divide(left, right, true);
    case '&': return left & right;
    case '|': return left | right;
    default: return left ^ right;
    }
}

std::uint16_t read_term() {
    term_failed = false;
    bool negate = false;
    if (scan_char() == '-') {
        ++state.scan_pos;
        negate = true;
    }
    while (scan_char() == '#')
        ++state.scan_pos;
    if (scan_char() == '-') {
        if (negate) {
            diag_error("Minus signs on both sides of #");
            term_failed = true;
            return 0;
        }
        ++state.scan_pos;
        negate = true;
    }

    std::uint16_t value = 0;
    char c = scan_char();
    // Symbols first, as most terms are; the kinds below begin with
    // characters that start no symbol.
    if (is_symbol_start(c)) {
        value = read_symbol();
    } else if (c == '%') {
        ++state.scan_pos;
        value = read_number(2);
    } else if (c == '@') {
        ++state.scan_pos;
        value = read_number(8);
    } else if (c == '$') {
        ++state.scan_pos;
        value = read_number(16);
    } else if (c >= '0' && c <= '9') {
        std::size_t start = state.scan_pos;
        value = read_number(10);
        if (scan_char() == '$' &&
            is_local_label(state.operand_text + start, state.scan_pos - start + 1))
            value = read_local_label(start);
    } else if (c == '*') {
        ++state.scan_pos;
        value = state.stmt_start;
    } else if (c == '\'') {
        ++state.scan_pos;
        char quoted = scan_char();
        if (quoted == '\0') {
            diag_error("NULL character constant not allowed");
            term_failed = true;
            return 0;
        }
        value = static_cast<std::uint16_t>(static_cast<signed char>(quoted));
        ++state.scan_pos;
        if (scan_char() == '\'') ++state.scan_pos;
    } else {
        diag_error(is_whitespace(c) ? "Whitespace not allowed in expression"
                                    : "Missing or unidentifiable operand ");
        term_failed = true;
        return 0;
    }
    return negate ? static_cast<std::uint16_t>(0 - value) : value;
}

expression_result finish(std::uint16_t value, bool ok) {
    expression_result result;
    result.value = value;
    result.ok = ok;
    result.forward = named_forward;
    result.form = asked_form;
    return result;
}

} // namespace

expression_result evaluate_expression(bool bracket_ends) {
    asked_form = operand_form::any;
    named_forward = false;
    if (scan_char() == '<') {
        asked_form = operand_form::short_form;
        ++state.scan_pos;
    } else if (scan_char() == '>') {
        asked_form = operand_form::long_form;
        ++state.scan_pos;
    }

    std::uint16_t value = read_term();
    if (term_failed) return finish(0, false);
    while (is_operator(scan_char())) {
        char op = scan_char();
        ++state.scan_pos;
        std::uint16_t term = read_term();
        if (term_failed) return finish(0, false);
        value = combine(op, value, term);
    }

    switch (scan_char()) {
    case '\0':
    case ' ':
    case '\t':
    case '\n':
    case ',':
    case ';': return finish(value, true);
    case ']':
        if (bracket_ends) return finish(value, true);
        break;
    default: break;
    }
    diag_error("Improper character in expression");
    // The value read up to the improper character stays.
    return finish(value, false);
}

std::uint16_t byte_operand(const expression_result &operand) {
    if (as_signed(operand.value) > 255 && operand.form != operand_form::short_form)
        diag_warning("Value truncated");
    return low_byte(operand.value);
}

std::uint16_t unsigned_operand(const expression_result &operand, int bits) {
    const std::uint16_t mask = static_cast<std::uint16_t>((1u << bits) - 1);
    if (operand.value > mask && !(state.pass_number == 1 && operand.forward))
        diag_warning("Value truncated");
    return operand.value & mask;
}
