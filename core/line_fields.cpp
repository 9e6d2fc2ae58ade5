// Cutting a source line into its fields, dispatching the statement, and the
// character helpers every other file scans with.
#include <cstring>

#include "assembler.h"

bool char_in_set(char c, const char *set) {
    return c != '\0' && std::strchr(set, c) != nullptr;
}

std::size_t skip_blanks(const char *text, std::size_t pos) {
    while (is_whitespace(text[pos]))
        ++pos;
    return pos;
}

bool word_matches(const char *text, const char *word) {
    std::size_t n = 0;
    for (; word[n] != '\0'; ++n)
        if (text[n] != word[n]) return false;
    switch (text[n]) {
    case '\0':
    case ' ':
    case '\t':
    case '\n':
    case ',':
    case '+':
    case '-':
    case ']':
    case ';':
    case '*': return true;
    default: return false;
    }
}

int split_line() {
    const char *line = state.src_line;
    if (line[0] == '*' || line[0] == ';' || line[0] == '\0') return 0;

    std::size_t pos = 0, n = 0;
    while (!is_delimiter(line[pos]) && n < label_size - 1)
        state.label_text[n++] = line[pos++];
    if (line[pos] == ':') ++pos;
    if (!is_delimiter(line[pos])) {
        while (!is_delimiter(line[pos]))
            ++pos;
        diag_warning("Label too long");
    }
    if (n > 0 && state.label_text[n - 1] == ':') --n;
    state.label_text[n] = '\0';

    pos = skip_blanks(line, pos);
    n = 0;
    while (!is_delimiter(line[pos]) && n < mnemonic_size - 1)
        state.mnemonic_text[n++] = to_lower(line[pos++]);
    if (!is_delimiter(line[pos])) {
        while (!is_delimiter(line[pos]))
            ++pos;
        diag_error("Mnemonic/Directive too long");
    }
    state.mnemonic_text[n] = '\0';

    pos = skip_blanks(line, pos);
    std::size_t rest = std::strlen(line + pos);
    std::memcpy(state.operand_text, line + pos, rest + 1);
    return 1;
}

void process_statement() {
    state.stmt_start = state.location;
    state.scan_pos = 0;
    const bool has_label = state.label_text[0] != '\0';
    if (state.mnemonic_text[0] == '\0') {
        if (has_label) define_symbol(state.label_text, state.location);
        return;
    }
    const opcode_entry *entry = find_mnemonic(state.mnemonic_text);
    if (entry == nullptr) {
        if (has_label) define_symbol(state.label_text, state.location);
        diag_error("Unrecognized Mnemonic");
        return;
    }
    if (entry->op_class == cls_directive) {
        run_directive(entry->opcode);
        return;
    }
    if (has_label) define_symbol(state.label_text, state.location);
    if (state.cycles_on) state.line_cycles = entry->cycles;
    encode_instruction(static_cast<std::int16_t>(entry->opcode), entry->op_class);
    if (state.cycles_on) state.cycle_total += state.line_cycles;
}

const opcode_entry *search_table(const opcode_entry *table, std::size_t count, const char *name) {
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        int order = compare_names(name, table[mid].mnemonic);
        if (order == 0) return &table[mid];
        if (order < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}

namespace {

// The rows of a sorted table that begin with each byte, so the bisection
// runs over a handful of rows instead of the whole table.
struct first_byte_ranges {
    std::size_t begin[256] = {};
    std::size_t end[256] = {};
};

first_byte_ranges ranges_of(const opcode_entry *table, std::size_t count) {
    first_byte_ranges r;
    for (std::size_t i = count; i-- > 0;) {
        unsigned char c = static_cast<unsigned char>(table[i].mnemonic[0]);
        if (r.end[c] == 0) r.end[c] = i + 1;
        r.begin[c] = i;
    }
    return r;
}

const opcode_entry *search_part(const opcode_entry *table, const first_byte_ranges &r,
                                const char *name) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    return search_table(table + r.begin[c], r.end[c] - r.begin[c], name);
}

} // namespace

const opcode_entry *find_mnemonic(const char *name) {
    static const first_byte_ranges target = ranges_of(target_opcodes, target_opcode_count);
    static const first_byte_ranges directives = ranges_of(directive_table, directive_count);
    if (const opcode_entry *row = search_part(target_opcodes, target, name)) return row;
    return search_part(directive_table, directives, name);
}
