// Conditional assembly: IFEQ ... IFNDEF, ELSE and ENDC. Pass 1 decides each
// branch from what it knows where the conditional stands; pass 2 takes the
// branches pass 1 took, so both passes see the same lines (and a symbol that
// pass 1 had not yet met at an IFDEF does not change pass 2's way).
#include "assembler.h"

namespace {

constexpr std::size_t max_conditions = 32;

// The innermost conditional of the file being read, if it has one.
condition_frame *innermost_of_file() {
    if (state.conditions.empty() || state.conditions.back().depth != scope_depth()) return nullptr;
    return &state.conditions.back();
}

// IFDEF and IFNDEF: whether the symbol is defined at this point of pass 1.
// Pass 2 only notes the use for the cross-reference.
bool symbol_is_defined() {
    skip_scan_blanks();
    const char *name = state.operand_text + state.scan_pos;
    std::size_t n = 0;
    if (is_symbol_start(name[0]))
        while (is_symbol_char(name[n]))
            ++n;
    if (n == 0) {
        diag_error("Illegal Symbol Name");
        return false;
    }
    state.scan_pos += n;
    symbol_node *node = find_symbol(name, n);
    if (node != nullptr && state.pass_number == 2) add_reference(node);
    return node != nullptr;
}

// The value compared with 0 must be known here in pass 1: a branch chosen
// from a guess would give pass 2 other lines than pass 1 saw.
bool condition_holds(std::uint16_t code) {
    if (code == dir_ifdef) return symbol_is_defined();
    if (code == dir_ifndef) return !symbol_is_defined();
    const expression_result condition = evaluate_expression();
    if (!condition.ok) return false;
    if (condition.forward) {
        diag_error("Conditional needs a value known on pass 1");
        return false;
    }
    std::int16_t value = as_signed(condition.value);
    switch (code) {
    case dir_ifeq: return value == 0;
    case dir_ifne: return value != 0;
    case dir_iflt: return value < 0;
    case dir_ifle: return value <= 0;
    case dir_ifgt: return value > 0;
    default: return value >= 0;
    }
}

void open_condition(std::uint16_t code) {
    bool holds = condition_holds(code);
    if (state.pass_number == 1) {
        if (state.conditions.size() == max_conditions) {
            diag_error("Conditional nesting too deep");
            holds = false;
        }
        state.branches_taken.push_back(holds);
    } else {
        holds = state.branches_taken[state.next_branch++];
    }
    condition_frame frame;
    frame.depth = scope_depth();
    frame.line = current_source().line;
    frame.assembling = holds;
    state.conditions.push_back(frame);
}

} // namespace

void start_conditions() {
    state.conditions.clear();
    state.skipped_nesting = 0;
    state.next_branch = 0;
}

bool skip_line(const opcode_entry *row) {
    if (!is_conditional(row)) return true;
    if (row->opcode != dir_else && row->opcode != dir_endc) {
        ++state.skipped_nesting;
        return true;
    }
    if (state.skipped_nesting == 0) return false;
    if (row->opcode == dir_endc) --state.skipped_nesting;
    return true;
}

void run_conditional(std::uint16_t code) {
    state.show_address = false;
    if (state.label_text[0] != '\0') diag_error("Label not allowed here");
    if (code != dir_else && code != dir_endc) {
        open_condition(code);
        return;
    }
    condition_frame *frame = innermost_of_file();
    if (frame == nullptr) {
        diag_error(code == dir_else ? "ELSE without IF" : "ENDC without IF");
        return;
    }
    if (code == dir_endc) {
        state.conditions.pop_back();
        return;
    }
    if (frame->else_seen) {
        diag_error("ELSE after ELSE");
        return;
    }
    frame->else_seen = true;
    frame->assembling = !frame->assembling;
}

void end_file_conditions() {
    state.skipped_nesting = 0;
    while (condition_frame *frame = innermost_of_file()) {
        diag_error_on_line(frame->line, "IF without ENDC");
        state.conditions.pop_back();
    }
}
