// Cutting a source line into its fields, dispatching the statement, and the
// character helpers every other file scans with.
#include <cstring>
#include <vector>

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

namespace {

// skip_blanks for src_line, eight blanks at a time: indentation is most of
// many lines, and the buffer's size bounds every word read.
std::size_t skip_line_blanks(std::size_t pos) {
    constexpr std::uint64_t eight_blanks = 0x2020202020202020u;
    for (std::uint64_t w; pos + 8 <= src_line_size; pos += 8) {
        std::memcpy(&w, state.src_line + pos, 8);
        if (w != eight_blanks) break;
    }
    return skip_blanks(state.src_line, pos);
}

} // namespace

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

    pos = skip_line_blanks(pos);
    n = 0;
    while (!is_delimiter(line[pos]) && n < mnemonic_size - 1)
        state.mnemonic_text[n++] = to_lower(line[pos++]);
    if (!is_delimiter(line[pos])) {
        while (!is_delimiter(line[pos]))
            ++pos;
        diag_error("Mnemonic/Directive too long");
    }
    state.mnemonic_text[n] = '\0';

    pos = skip_line_blanks(pos);
    std::size_t rest = state.src_length - pos;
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
    // The total is 32 bits and wraps, as the listing's "%d" shows it.
    if (state.cycles_on)
        state.cycle_total =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(state.cycle_total) +
                                      static_cast<std::uint32_t>(state.line_cycles));
}

namespace {

// Bisection on the names' texts, for a table with a name too long to pack.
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

// A name of up to eight bytes packed big-endian and zero-padded: such words
// compare as numbers in the byte order of the names, so the bisection below
// compares one word per row. False when the name is longer.
bool pack_name(const char *name, std::uint64_t &word) {
    word = 0;
    int n = 0;
    for (; name[n] != '\0'; ++n) {
        if (n == 8) return false;
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[n])) << (56 - 8 * n);
    }
    return true;
}

// A table's names as words, in the table's order, with the rows that begin
// with each byte; no words when a name does not fit, and the table is then
// searched by its texts.
struct packed_table {
    std::vector<std::uint64_t> words;
    std::uint16_t begin[256] = {};
    std::uint16_t end[256] = {};

    packed_table(const opcode_entry *table, std::size_t count) {
        words.resize(count);
        for (std::size_t i = count; i-- > 0;) {
            if (!pack_name(table[i].mnemonic, words[i])) {
                words.clear();
                return;
            }
            unsigned char first = static_cast<unsigned char>(table[i].mnemonic[0]);
            if (end[first] == 0) end[first] = static_cast<std::uint16_t>(i + 1);
            begin[first] = static_cast<std::uint16_t>(i);
        }
    }
};

const opcode_entry *search_packed(const opcode_entry *table, std::size_t count,
                                  const packed_table &packed, const char *name, bool fits,
                                  std::uint64_t word) {
    if (packed.words.size() != count) return search_table(table, count, name);
    if (!fits) return nullptr;
    unsigned char first = static_cast<unsigned char>(word >> 56);
    std::size_t lo = packed.begin[first], hi = packed.end[first];
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (word == packed.words[mid]) return &table[mid];
        if (word < packed.words[mid])
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}

} // namespace

const opcode_entry *find_mnemonic(const char *name) {
    static const packed_table target(target_opcodes, target_opcode_count);
    static const packed_table directives(directive_table, directive_count);
    std::uint64_t word;
    bool fits = pack_name(name, word);
    if (const opcode_entry *row =
            search_packed(target_opcodes, target_opcode_count, target, name, fits, word))
        return row;
    return search_packed(directive_table, directive_count, directives, name, fits, word);
}
