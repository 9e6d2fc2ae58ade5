// Expressions: terms joined by ten operators, in parentheses to any depth,
// all arithmetic modulo 65536. By default every operator has one rank and
// they are read strictly from left to right; "prec" gives them C's ranks,
// and "precwarn" reads each expression both ways to show where that matters.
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

// Each character's value as a digit, 99 for none, looked up in one step as
// every digit of every number is.
struct digit_value_table {
    std::uint8_t values[256] = {};
    constexpr digit_value_table() {
        for (int c = 0; c < 256; ++c)
            values[c] = 99;
        for (int c = '0'; c <= '9'; ++c)
            values[c] = static_cast<std::uint8_t>(c - '0');
        for (int c = 0; c < 6; ++c)
            values['a' + c] = values['A' + c] = static_cast<std::uint8_t>(10 + c);
    }
};
constexpr digit_value_table digit_values{};

int digit_value(char c) {
    return digit_values.values[static_cast<unsigned char>(c)];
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

// A name not yet defined, or a forward record due on this line, asks for
// the long form unless '<' asked for the short one.
void note_forward() {
    named_forward = true;
    if (asked_form != operand_form::short_form) asked_form = operand_form::long_form;
}

// The use of a name, length characters from start in operand_text, found
// as node (none when it is not defined): its value, and the use told to the
// cross-reference, the host and the forward-reference records.
inline std::uint16_t use_symbol(symbol_node *node, std::size_t start, std::size_t length) {
    std::uint16_t value = 0;
    if (node != nullptr) {
        if (state.pass_number == 2) add_reference(node);
        value = node->value;
    } else if (state.pass_number == 1) {
        record_fwd_ref();
        note_forward();
    }
    if (state.host != nullptr)
        state.host->symbol_used(start, length,
                                node != nullptr
                                    ? static_cast<std::uint32_t>(node - state.symbols.data())
                                    : memory_host::no_node);
    if (state.pass_number == 2 && take_due_fwd_ref()) note_forward();
    return value;
}

inline std::uint16_t read_symbol() {
    std::size_t start = state.scan_pos;
    const char *text = state.operand_text + start;
    std::size_t n = 0;
    while (is_symbol_char(text[n]))
        ++n;
    state.scan_pos += n;
    return use_symbol(lookup_symbol(text, n), start, n);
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
    if (node == nullptr && state.pass_number == 2) {
        if (state.gnu_form)
            diag_error(("symbol Undefined on pass 2: " + std::string(text, length)).c_str());
        else
            diag_error("symbol Undefined on pass 2");
    }
    return use_symbol(node, start, length);
}

// The operator at scan_pos, stepped over; '<' and '>' stand for the shifts
// "<<" and ">>", 0 for no operator.
inline char take_operator() {
    const char c = scan_char();
    if (is_operator(c)) {
        ++state.scan_pos;
        return c;
    }
    if ((c == '<' || c == '>') && state.operand_text[state.scan_pos + 1] == c) {
        state.scan_pos += 2;
        return c;
    }
    return 0;
}

// C's ranks, tightest first: * / %, then + -, then the shifts, &, ^ and |.
int rank(char op) {
    switch (op) {
    case '*':
    case '/':
    case '%': return 6;
    case '+':
    case '-': return 5;
    case '<':
    case '>': return 4;
    case '&': return 3;
    case '^': return 2;
    default: return 1;
    }
}

// Division by zero gives 0 in both passes, so sizes agree; only pass 2,
// where every symbol is known, reports it, and only for the reading in
// effect.
std::uint16_t divide(std::uint16_t left, std::uint16_t right, bool remainder, bool reported) {
    std::int32_t a = as_signed(left), b = as_signed(right);
    if (b == 0) {
        if (reported && state.pass_number == 2) diag_error("Division by zero");
        return 0;
    }
    return static_cast<std::uint16_t>(remainder ? a % b : a / b);
}

// The shifts are logical: the value is read unsigned, and a count of 16 or
// more (a negative count among them) leaves no bit.
std::uint16_t shift(std::uint16_t value, std::uint16_t count, bool left) {
    if (count >= 16) return 0;
    return static_cast<std::uint16_t>(left ? value << count : value >> count);
}

inline std::uint16_t combine(char op, std::uint16_t left, std::uint16_t right,
                             bool reported = true) {
    switch (op) {
    case '+': return static_cast<std::uint16_t>(left + right);
    case '-': return static_cast<std::uint16_t>(left - right);
    case '*': return static_cast<std::uint16_t>(static_cast<std::uint32_t>(left) * right);
    case '/': return divide(left, right, false, reported);
    case '%': return divide(left, right, true, reported);
    case '&': return left & right;
    case '|': return left | right;
    case '<': return shift(left, right, true);
    case '>': return shift(left, right, false);
    default: return left ^ right;
    }
}

enum sign : std::uint8_t { sign_failed, sign_plus, sign_minus };

// The '-' and '#' marks ahead of a term.
inline sign read_sign() {
    // Most terms have no mark, which one range test ('#' to '-') tells.
    const char first = scan_char();
    if (first < '#' || first > '-') return sign_plus;
    sign result = sign_plus;
    if (first == '-') {
        ++state.scan_pos;
        result = sign_minus;
    }
    while (scan_char() == '#')
        ++state.scan_pos;
    if (scan_char() == '-') {
        if (result == sign_minus) {
            diag_error("Minus signs on both sides of #");
            term_failed = true;
            return sign_failed;
        }
        ++state.scan_pos;
        result = sign_minus;
    }
    return result;
}

// A term other than a group in parentheses; 0 when it fails.
inline std::uint16_t read_plain_term() {
    char c = scan_char();
    // Symbols first, as most terms are; the kinds below begin with
    // characters that start no symbol.
    if (is_symbol_start(c)) return read_symbol();
    if (c == '%') {
        ++state.scan_pos;
        return read_number(2);
    }
    if (c == '@') {
        ++state.scan_pos;
        return read_number(8);
    }
    if (c == '$') {
        ++state.scan_pos;
        return read_number(16);
    }
    if (c >= '0' && c <= '9') {
        std::size_t start = state.scan_pos;
        std::uint16_t value = read_number(10);
        if (scan_char() == '$' &&
            is_local_label(state.operand_text + start, state.scan_pos - start + 1))
            value = read_local_label(start);
        return value;
    }
    if (c == '*') {
        ++state.scan_pos;
        return state.stmt_start;
    }
    if (c == '\'') {
        ++state.scan_pos;
        char quoted = scan_char();
        if (quoted == '\0') {
            diag_error("NULL character constant not allowed");
            term_failed = true;
            return 0;
        }
        ++state.scan_pos;
        if (scan_char() == '\'') ++state.scan_pos;
        return static_cast<std::uint16_t>(static_cast<signed char>(quoted));
    }
    diag_error(is_whitespace(c) ? "Whitespace not allowed in expression"
                                : "Missing or unidentifiable operand ");
    term_failed = true;
    return 0;
}

bool ends_expression(char c, bool bracket_ends) {
    switch (c) {
    case '\0':
    case ' ':
    case '\t':
    case '\n':
    case ',':
    case ';': return true;
    case ']': return bracket_ends;
    default: return false;
    }
}

// After the inside of a group: its ')' is stepped over, or the group fails.
// An expression that ends before it leaves the parenthesis unclosed.
void close_group() {
    if (term_failed) return;
    if (scan_char() == ')') {
        ++state.scan_pos;
        return;
    }
    diag_error(ends_expression(scan_char(), true) ? "Unbalanced parentheses"
                                                  : "Improper character in expression");
    term_failed = true;
}

// --- Left to right, the default reading ---
// Every operand takes this path: the small pieces above are inline, and a
// term is read by one call, so that grouping costs nothing where it is not
// used.

std::uint16_t read_group_in_order();

// 0 when the term fails, so that a failed term needs no test of its own here.
std::uint16_t read_term() {
    term_failed = false;
    const sign marks = read_sign();
    if (marks == sign_failed) return 0;
    const std::uint16_t value = scan_char() == '(' ? read_group_in_order() : read_plain_term();
    return marks == sign_minus ? static_cast<std::uint16_t>(0 - value) : value;
}

// Terms and operators up to whatever ends them; term_failed after an error.
// Inline where the whole expression is read, as every operand is.
inline std::uint16_t read_in_order() {
    std::uint16_t value = read_term();
    if (term_failed) return 0;
    for (char op; (op = take_operator()) != 0;) {
        std::uint16_t term = read_term();
        if (term_failed) return 0;
        value = combine(op, value, term);
    }
    return value;
}

// The inside of a group, the '(' read, and its ')'; 0 when it fails.
std::uint16_t read_group_in_order() {
    ++state.scan_pos;
    const std::uint16_t value = read_in_order();
    close_group();
    return term_failed ? 0 : value;
}

// --- Both readings at once, for "prec" and "precwarn" ---

// The value of an expression or a term read left to right and with C's
// ranks. Each term is read once, so its symbols are looked up, referenced
// and noted as forward once, as in the default reading.
struct readings {
    std::uint16_t in_order = 0;
    std::uint16_t ranked = 0;
};

readings read_both();

// A group, negated or not, has a value in each reading; any other term has
// one, which the default reading's term reader gives.
readings read_term_both() {
    const char *text = state.operand_text;
    std::size_t after_sign = state.scan_pos;
    if (text[after_sign] == '-') ++after_sign;
    while (text[after_sign] == '#')
        ++after_sign;
    if (text[after_sign] == '-') ++after_sign;
    if (text[after_sign] != '(') {
        const std::uint16_t value = read_term();
        return {value, value};
    }
    term_failed = false;
    const sign marks = read_sign();
    if (marks == sign_failed) return {};
    ++state.scan_pos;
    readings value = read_both();
    close_group();
    if (term_failed) return {};
    if (marks == sign_minus) {
        value.in_order = static_cast<std::uint16_t>(0 - value.in_order);
        value.ranked = static_cast<std::uint16_t>(0 - value.ranked);
    }
    return value;
}

// The ranked reading keeps the left operands that wait for a tighter
// operator, each with its operator; their ranks rise strictly, so there are
// never more than there are ranks.
readings read_both() {
    constexpr int rank_count = 6;
    std::uint16_t waiting[rank_count];
    char waiting_op[rank_count];
    int depth = 0;
    const bool ranked_in_effect = state.precedence_on;

    readings first = read_term_both();
    if (term_failed) return {};
    std::uint16_t in_order = first.in_order, right = first.ranked;
    for (char op; (op = take_operator()) != 0;) {
        readings term = read_term_both();
        if (term_failed) return {};
        in_order = combine(op, in_order, term.in_order, !ranked_in_effect);
        for (; depth > 0 && rank(waiting_op[depth - 1]) >= rank(op); --depth)
            right = combine(waiting_op[depth - 1], waiting[depth - 1], right, ranked_in_effect);
        waiting[depth] = right;
        waiting_op[depth] = op;
        ++depth;
        right = term.ranked;
    }
    for (; depth > 0; --depth)
        right = combine(waiting_op[depth - 1], waiting[depth - 1], right, ranked_in_effect);
    return {in_order, right};
}

// "precwarn": the two readings of a whole expression differ. Pass 1 knows
// its values only without forward references; pass 2 knows them all.
void warn_if_readings_differ(const readings &value) {
    if (value.in_order == value.ranked || (state.pass_number == 1 && named_forward)) return;
    const std::string message =
        "Precedence changes the value: " + std::to_string(as_signed(value.in_order)) +
        " left to right, " + std::to_string(as_signed(value.ranked)) + " with precedence";
    diag_warning(message.c_str());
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

    std::uint16_t value;
    if (!state.precedence_on && !state.precedence_warn) {
        value = read_in_order();
        if (term_failed) return finish(0, false);
    } else {
        const readings both = read_both();
        if (term_failed) return finish(0, false);
        if (state.precedence_warn && ends_expression(scan_char(), bracket_ends))
            warn_if_readings_differ(both);
        value = state.precedence_on ? both.ranked : both.in_order;
    }

    if (ends_expression(scan_char(), bracket_ends)) return finish(value, true);
    diag_error(scan_char() == ')' ? "Unbalanced parentheses" : "Improper character in expression");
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

expression_result evaluate_expression_at_name(std::uint32_t node, std::size_t length,
                                              bool bracket_ends) {
    const std::size_t start = state.scan_pos;
    if (!ends_expression(state.operand_text[start + length], bracket_ends))
        return evaluate_expression(bracket_ends);
    asked_form = operand_form::any;
    named_forward = false;
    state.scan_pos += length;
    return finish(use_symbol(&state.symbols[node], start, length), true);
}
