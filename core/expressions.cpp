// Expressions: terms joined by eight operators of one rank, read strictly
// from left to right, all arithmetic modulo 65536.
#include "assembler.h"

namespace {

// The 99 for a character that is no hex digit lies above every radix used here, so the single test
// d >= radix in read_number stops both at such characters and at digits too large for the radix:
// in %102 the '2' ends the number with value 2.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Without a digit the result is 0 and no error, so a lone '$' reads as 0. Larger values wrap at
// each step: 65536 becomes 6553 * 10 + 6, stored as 0.
std::uint16_t read_number(int radix) {
    std::uint16_t value = 0;
    for (;;) {
        int d = digit_value(scan_char());
        if (d >= radix) return value;
        value = static_cast<std::uint16_t>(value * radix + d);
        ++state.scan_pos;
    }
}

// A symbol unknown in pass 1 counts as 0 and leaves a note. Pass 2 finds the symbol defined, but
// the note makes it set expr_forward and want_long again, so both passes see the same size hints.
std::uint16_t read_symbol() {
    const char *start = state.operand_text + state.scan_pos;
    std::size_t n = 0;
    while (is_symbol_char(start[n]))
        ++n;
    state.scan_pos += n;
    std::uint16_t value = 0;
    if (symbol_node *node = lookup_symbol(start, n)) {
        if (state.pass_number == 2) add_reference(node);
        value = state.found_value;
    } else if (state.pass_number == 1) {
        record_fwd_ref();
        state.expr_forward = true;
        if (!state.want_short) ++state.want_long;
    }
    if (state.pass_number == 2 && take_due_fwd_ref()) {
        state.expr_forward = true;
        if (!state.want_short) ++state.want_long;
    }
    return value;
}

// Division by zero gives 0 in both passes, so sizes agree; only pass 2,
// where every symbol is known, reports it.
std::uint16_t divide(std::uint16_t left, std::uint16_t right, bool remainder) {
    // 32 bits leave room for -32768 / -1, whose 32768 is then stored as $8000. Division truncates
    // toward zero: -7 / 2 is -3 and -7 % 2 is -1.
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
    // Without the cast both operands would be promoted to int, and 65535 * 65535 would overflow
    // it.
    case '*': return static_cast<std::uint16_t>(static_cast<std::uint32_t>(left) * right);
    case '/': return divide(left, right, false);
    case '%': return divide(left, right, true);
    case '&': return left & right;
    case '|': return left | right;
    default: return left ^ right;
    }
}

// As 0 is also a valid value, failure is told by expr_failed, which callers must test before using
// the result. One minus may stand before or after '#': -#5 and #-5 both give $FFFB.
std::uint16_t read_term() {
    state.expr_failed = false;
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
            state.expr_failed = true;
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
        // At the start of a term '%' marks a binary number; between terms it is the remainder, so
        // 7%%11 is 7 % 3, or 1.
        ++state.scan_pos;
        value = read_number(2);
    } else if (c == '@') {
        ++state.scan_pos;
        value = read_number(8);
    } else if (c == '$') {
        ++state.scan_pos;
        value = read_number(16);
    } else if (c >= '0' && c <= '9') {
        value = read_number(10);
    } else if (c == '*') {
        ++state.scan_pos;
        // The address where the statement began, which stays the same while the statement emits
        // bytes.
        value = state.stmt_start;
    } else if (c == '\'') {
        ++state.scan_pos;
        char quoted = scan_char();
        if (quoted == '\0') {
            diag_error("NULL character constant not allowed");
            state.expr_failed = true;
            return 0;
        }
        // The character is sign-extended, so a byte $E9 gives $FFE9.
        value = static_cast<std::uint16_t>(static_cast<signed char>(quoted));
        ++state.scan_pos;
        // The closing quote is optional.
        if (scan_char() == '\'') ++state.scan_pos;
    } else {
        diag_error(is_whitespace(c) ? "Whitespace not allowed in expression"
                                    : "Missing or unidentifiable operand ");
        state.expr_failed = true;
        return 0;
    }
    return negate ? static_cast<std::uint16_t>(0 - value) : value;
}

} // namespace

// Returns 1 with the value in expr_value, or 0 once an error is reported. With no precedence,
// 2+3*4 gives 20. The size hints must be set before the first term, since read_symbol tests
// want_short and adds to want_long.
int evaluate_expression(bool bracket_ends) {
    state.want_short = false;
    state.want_long = 0;
    state.expr_value = 0;
    state.expr_forward = false;
    if (scan_char() == '<') {
        state.want_short = true;
        ++state.scan_pos;
    } else if (scan_char() == '>') {
        state.want_long = 1;
        ++state.scan_pos;
    }

    std::uint16_t value = read_term();
    if (state.expr_failed) return 0;
    while (is_operator(scan_char())) {
        char op = scan_char();
        ++state.scan_pos;
        std::uint16_t term = read_term();
        if (state.expr_failed) {
            state.expr_value = 0;
            return 0;
        }
        value = combine(op, value, term);
    }
    state.expr_value = value;

    // The ending character is left unread for the caller.
    switch (scan_char()) {
    case '\0':
    case ' ':
    case '\t':
    case '\n':
    case ',':
    case ';': return 1;
    case ']':
        if (bracket_ends) return 1;
        break;
    default: break;
    }
    diag_error("Improper character in expression");
    return 0;
}
