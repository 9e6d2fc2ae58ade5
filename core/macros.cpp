// Macros: NAME MACRO ... ENDM defines one in pass 1, a line with NAME in its
// mnemonic field expands its body with \1 to \9, \# and \@ replaced. Pass 2
// reads each definition's lines again without keeping them and expands the
// bodies pass 1 kept, so both passes assemble the same lines.
#include <string>
#include <vector>

#include "assembler.h"

namespace {

// The mnemonic field holds nine characters, and so a use's name.
constexpr std::size_t max_macro_name = mnemonic_size - 1;
constexpr std::size_t max_expansion_depth = 16;
// Expansions may multiply at each level; past this many lines in a pass
// they are a mistake, and stopping them keeps the run from going on for ever.
constexpr std::int64_t max_expanded_lines = std::int64_t{1} << 24;

std::string lower_case(const char *text) {
    std::string name;
    for (; *text != '\0'; ++text)
        name += to_lower(*text);
    return name;
}

// The name a MACRO line gives, checked in pass 1 only: pass 2 runs only
// when every definition was sound.
bool acceptable_macro_name(const char *name) {
    if (name[0] == '\0') {
        diag_error("MACRO requires label");
        return false;
    }
    if (!is_symbol_start(name[0])) {
        diag_error("Illegal Symbol Name");
        return false;
    }
    std::string key = lower_case(name);
    if (key.size() > max_macro_name) {
        diag_error("Macro name too long");
        return false;
    }
    if (find_mnemonic(key.c_str()) != nullptr) {
        diag_error("Macro name is a mnemonic");
        return false;
    }
    if (state.macro_index.count(key) != 0) {
        diag_error("Macro redefined");
        return false;
    }
    return true;
}

void begin_definition() {
    state.defining_macro = true;
    state.keeping_definition = false;
    state.definition_line = current_source().line;
    // An argument may make a body line a definition; the body would then
    // run on into the lines after the call.
    if (expansion_is_innermost()) {
        state.defining_macro = false;
        diag_error("Nested macro definition");
        return;
    }
    if (state.pass_number != 1 || !acceptable_macro_name(state.label_text)) return;
    state.macro_index.emplace(lower_case(state.label_text), state.macros.size());
    state.macros.emplace_back().name = state.label_text;
    state.keeping_definition = true;
    if (state.host != nullptr) state.host->macro_defined(state.macros.size() - 1);
}

// The arguments are split at each comma that stands outside double quotes
// and parentheses; a character constant ('c or 'c') is taken whole, so
// that ', '( and '" split nothing. A blank or ';' outside quotes ends them,
// as it ends every operand field.
std::vector<std::string> split_arguments(const char *text) {
    std::vector<std::string> arguments;
    if (is_delimiter(text[0])) return arguments;
    std::string argument;
    int depth = 0;
    bool quoted = false;
    for (std::size_t pos = 0; text[pos] != '\0'; ++pos) {
        char c = text[pos];
        if (quoted) {
            argument += c;
            if (c == '\\' && text[pos + 1] != '\0')
                argument += text[++pos];
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (is_delimiter(c)) break;
        if (c == ',' && depth == 0) {
            arguments.push_back(argument);
            argument.clear();
            continue;
        }
        argument += c;
        if (c == '\'' && text[pos + 1] != '\0') {
            argument += text[++pos];
            if (text[pos + 1] == '\'') argument += text[++pos];
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    arguments.push_back(argument);
    return arguments;
}

// src_line from a body line with its parameters replaced, cut as a line
// read from a file is cut.
void substitute(const std::string &text, const macro_expansion &expansion) {
    constexpr std::size_t limit = src_line_size - 1;
    std::size_t length = 0;
    bool cut_short = false;
    auto put = [&](const std::string &piece) {
        for (char c : piece) {
            if (length == limit) {
                cut_short = true;
                return;
            }
            state.src_line[length++] = c;
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && next >= '1' && next <= '9') {
            std::size_t argument = static_cast<std::size_t>(next - '1');
            if (argument < expansion.arguments.size()) put(expansion.arguments[argument]);
            ++i;
        } else if (text[i] == '\\' && next == '#') {
            put(std::to_string(expansion.arguments.size()));
            ++i;
        } else if (text[i] == '\\' && next == '@') {
            put(std::to_string(expansion.number));
            ++i;
        } else {
            put(std::string(1, text[i]));
        }
    }
    state.src_line[length] = '\0';
    state.src_length = length;
    state.source.line_too_long = cut_short;
}

} // namespace

void start_macros() {
    state.defining_macro = false;
    state.keeping_definition = false;
    state.expansions.clear();
    state.expansion_count = 0;
    state.expanded_lines = 0;
}

void take_definition_line() {
    note_skipped_line();
    const opcode_entry *row = quiet_mnemonic_row();
    bool directive = row != nullptr && row->op_class == cls_directive;
    if (directive && row->opcode == dir_endm) {
        state.defining_macro = false;
        if (state.pass_number == 1 && !is_delimiter(state.src_line[0]))
            diag_error("Label not allowed here");
        return;
    }
    if (directive && row->opcode == dir_macro) {
        if (state.pass_number == 1) diag_error("Nested macro definition");
        return;
    }
    if (!state.keeping_definition) return;
    macro_line &kept = state.macros.back().body.emplace_back();
    kept.text.assign(state.src_line, state.src_length);
    kept.record = current_source().record;
    kept.line = current_source().line;
}

void run_macro_directive(std::uint16_t code) {
    state.show_address = false;
    if (code == dir_macro)
        begin_definition();
    else
        diag_error("ENDM without MACRO");
}

const macro_definition *find_macro(const char *name) {
    if (state.macros.empty()) return nullptr;
    auto found = state.macro_index.find(name);
    return found != state.macro_index.end() ? &state.macros[found->second] : nullptr;
}

void expand_macro(const macro_definition &macro) {
    const std::size_t number = static_cast<std::size_t>(&macro - state.macros.data());
    if (state.host != nullptr) state.host->macro_called(number);
    if (state.expansions.size() == max_expansion_depth) {
        diag_error("Macro nesting too deep");
        abandon_expansions();
        return;
    }
    state.expanded_lines += static_cast<std::int64_t>(macro.body.size());
    if (state.expanded_lines > max_expanded_lines) {
        diag_error("Macro expansions too long");
        abandon_expansions();
        return;
    }
    macro_expansion &expansion = state.expansions.emplace_back();
    expansion.macro = number;
    expansion.arguments = split_arguments(state.operand_text);
    expansion.number = ++state.expansion_count;
    expansion.file_depth = state.source.open.size();
    enter_stretch_scope();
}

bool expansion_is_innermost() {
    return !state.expansions.empty() &&
           state.expansions.back().file_depth == state.source.open.size();
}

bool next_expanded_line() {
    macro_expansion &expansion = state.expansions.back();
    const std::vector<macro_line> &body = state.macros[expansion.macro].body;
    if (expansion.next_line == body.size()) return false;
    substitute(body[expansion.next_line++].text, expansion);
    return true;
}

void end_expansion() {
    end_file_conditions();
    leave_stretch_scope();
    state.expansions.pop_back();
}

void abandon_expansions() {
    while (expansion_is_innermost())
        end_expansion();
}

void end_file_macros() {
    if (!state.defining_macro) return;
    state.defining_macro = false;
    if (state.pass_number != 1) return;
    diag_error_on_line(state.definition_line, "MACRO without ENDM");
    if (state.keeping_definition) {
        state.macro_index.erase(lower_case(state.macros.back().name.c_str()));
        state.macros.pop_back();
    }
}
