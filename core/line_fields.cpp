// Cutting a source line into its fields, dispatching the statement, finding
// a mnemonic's row, and the whole-word test of the operand scanners.
#include <cstring>
#include <vector>

#include "assembler.h"

bool word_matches(const char *text, const char *word) {
    std::size_t n = 0;
    for (; word[n] != '\0'; ++n)
        if (text[n] != word[n]) return false;
    return ends_word(text[n]);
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

// Pass 1's cut of a line, for pass 2: the line is read again for its
// listing, but its fields stand where they stood and name the same row.
// Bits 0-8: where the operand starts; 9-12: the label's length; 13: the
// label was too long; 14-21: the row, 1 up in the target's table and then
// the directive table, 0 for no mnemonic; 22: the line is a statement at
// all; 23: pass 2 may take the cut (its fields can be rebuilt from it);
// 24: the mnemonic was too long.
constexpr std::uint32_t cut_operand_mask = 0x1FF;
constexpr int cut_label_shift = 9;
constexpr std::uint32_t cut_label_too_long = 1u << 13;
constexpr int cut_row_shift = 14;
constexpr std::uint32_t cut_statement = 1u << 22;
constexpr std::uint32_t cut_usable = 1u << 23;
constexpr std::uint32_t cut_mnemonic_too_long = 1u << 24;
constexpr std::size_t cut_rows = 255;

// Every diagnostic about a line's fields, with the bit of the cut that
// records it, in the order the fields stand. split_line reports only
// through report_field and take_cut replays every bit set, so pass 2 gives
// what pass 1 gave, whichever way it comes to the fields.
struct field_diagnostic {
    std::uint32_t bit;
    void (*report)(const char *message);
    const char *message;
};
constexpr field_diagnostic label_too_long = {cut_label_too_long, diag_warning, "Label too long"};
constexpr field_diagnostic mnemonic_too_long = {cut_mnemonic_too_long, diag_error,
                                                "Mnemonic/Directive too long"};
constexpr const field_diagnostic *field_diagnostics[] = {&label_too_long, &mnemonic_too_long};

void report_field(const field_diagnostic &diagnostic, std::uint32_t &cut) {
    diagnostic.report(diagnostic.message);
    cut |= diagnostic.bit;
}

bool rows_fit_a_cut() {
    return target_opcode_count + directive_count <= cut_rows;
}

std::uint32_t row_number(const opcode_entry *row) {
    if (row >= target_opcodes && row < target_opcodes + target_opcode_count)
        return static_cast<std::uint32_t>(row - target_opcodes) + 1;
    return static_cast<std::uint32_t>(target_opcode_count) +
           static_cast<std::uint32_t>(row - directive_table) + 1;
}

const opcode_entry *row_of(std::uint32_t number) {
    std::size_t i = number - 1;
    return i < target_opcode_count ? &target_opcodes[i] : &directive_table[i - target_opcode_count];
}

// The character at place n (below packed_name_size) of a packed name.
std::uint64_t packed_char(char c, std::size_t n) {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(c)) << (56 - 8 * n);
}

// A name of up to packed_name_size bytes packed into one word, zero-padded;
// false when the name is longer.
bool pack_name(const char *name, std::uint64_t &word) {
    static_assert(packed_name_size == sizeof word, "a packed name is one word");
    word = 0;
    std::size_t n = 0;
    for (; name[n] != '\0'; ++n) {
        if (n == packed_name_size) return false;
        word |= packed_char(name[n], n);
    }
    return true;
}

// The rows of both tables by their packed names, in an open-addressing index
// at most half full: a look-up is one multiplication and, nearly always, one
// comparison. A directive named like an instruction is left out: the
// target's row, added first, wins. Every name of both tables packs, which
// each table proves where it is defined.
struct mnemonic_index {
    std::vector<std::uint64_t> words;
    std::vector<const opcode_entry *> rows; // nullptr marks a free place
    int shift = 64;

    mnemonic_index() {
        std::size_t size = 16;
        while (size < 2 * (target_opcode_count + directive_count))
            size *= 2;
        for (std::size_t s = size; s > 1; s /= 2)
            --shift;
        words.assign(size, 0);
        rows.assign(size, nullptr);
        add(target_opcodes, target_opcode_count);
        add(directive_table, directive_count);
    }
    std::size_t place(std::uint64_t word) const {
        return static_cast<std::size_t>((word * 0x9E3779B97F4A7C15u) >> shift);
    }
    void add(const opcode_entry *table, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t word;
            pack_name(table[i].mnemonic, word);
            std::size_t at = place(word);
            while (rows[at] != nullptr && words[at] != word)
                at = (at + 1) & (rows.size() - 1);
            if (rows[at] == nullptr) {
                words[at] = word;
                rows[at] = &table[i];
            }
        }
    }
    const opcode_entry *find(std::uint64_t word) const {
        for (std::size_t at = place(word);; at = (at + 1) & (rows.size() - 1))
            if (rows[at] == nullptr || words[at] == word) return rows[at];
    }
};

const mnemonic_index &mnemonics() {
    static const mnemonic_index index;
    return index;
}

// Each row's name by its number in a cut, zero-padded to packed_name_size
// bytes (none for 0), so that pass 2 copies a name in one piece.
struct padded_row_names {
    char text[cut_rows + 1][packed_name_size] = {};
    padded_row_names() {
        static_assert(mnemonic_size > packed_name_size, "a padded name and its NUL fit the field");
        if (!rows_fit_a_cut()) return;
        for (std::uint32_t row = 1; row <= target_opcode_count + directive_count; ++row) {
            const char *name = row_of(row)->mnemonic;
            std::memcpy(text[row], name, std::strlen(name));
        }
    }
};

// operand_text: src_line from the place from on, its NUL included, in
// pieces of 16 bytes that both buffers have room for.
void copy_operand(std::size_t from) {
    static_assert(sizeof state.operand_text >= src_line_size + 16 &&
                      sizeof state.src_line >= src_line_size + 16,
                  "a last piece of 16 bytes fits both buffers");
    for (std::size_t i = 0; i <= state.src_length - from; i += 16)
        std::memcpy(state.operand_text + i, state.src_line + from + i, 16);
}

// Notes the cut of the line just read, when it is the next one to note.
inline void note_cut(std::uint32_t cut) {
    if (state.pass_number == 1 &&
        state.cuts_noted == static_cast<std::size_t>(state.line_serial - 1))
        keep_line_cut(cut);
}

// Pass 2 takes the fields from pass 1's cut; false when there is none to take.
bool take_cut(int &result) {
    std::uint32_t cut;
    if (state.pass_number != 2 ||
        !find_line_cut(static_cast<std::size_t>(state.line_serial - 1), cut))
        return false;
    std::size_t operand = cut & cut_operand_mask, label = cut >> cut_label_shift & 0xF;
    if ((cut & cut_usable) == 0 || operand > state.src_length) return false;
    if ((cut & cut_statement) == 0) {
        result = 0;
        return true;
    }
    for (const field_diagnostic *diagnostic : field_diagnostics)
        if (cut & diagnostic->bit) diagnostic->report(diagnostic->message);
    std::memcpy(state.label_text, state.src_line, label_size);
    state.label_text[label] = '\0';
    state.mnemonic_cut_short = (cut & cut_mnemonic_too_long) != 0;
    std::uint32_t row = cut >> cut_row_shift & 0xFF;
    state.mnemonic_row = row != 0 ? row_of(row) : nullptr;
    // The row's name is the field in lower case.
    static const padded_row_names names;
    std::memcpy(state.mnemonic_text, names.text[row], packed_name_size);
    state.mnemonic_text[packed_name_size] = '\0';
    copy_operand(operand);
    result = 1;
    return true;
}

} // namespace

int split_line() {
    int taken;
    if (take_cut(taken)) return taken;
    const char *line = state.src_line;
    if (line[0] == '*' || line[0] == ';' || line[0] == '\0') {
        note_cut(rows_fit_a_cut() ? cut_usable : 0);
        return 0;
    }

    std::uint32_t cut = rows_fit_a_cut() ? cut_usable | cut_statement : cut_statement;
    std::size_t pos = 0, n = 0;
    const std::size_t label_limit = state.long_names ? long_label_size - 1 : label_size - 1;
    while (!is_delimiter(line[pos]) && n < label_limit)
        state.label_text[n++] = line[pos++];
    if (line[pos] == ':') ++pos;
    if (!is_delimiter(line[pos])) {
        while (!is_delimiter(line[pos]))
            ++pos;
        report_field(label_too_long, cut);
    }
    if (n > 0 && state.label_text[n - 1] == ':') --n;
    state.label_text[n] = '\0';
    // A cut holds the length of a label of at most 15 characters.
    if (n < label_size)
        cut |= static_cast<std::uint32_t>(n) << cut_label_shift;
    else
        cut &= ~cut_usable;

    pos = skip_line_blanks(pos);
    n = 0;
    // Packed as it is copied, for the look-up.
    std::uint64_t packed = 0;
    for (; !is_delimiter(line[pos]) && n < mnemonic_size - 1; ++n) {
        const char c = to_lower(line[pos++]);
        state.mnemonic_text[n] = c;
        if (n < packed_name_size) packed |= packed_char(c, n);
    }
    state.mnemonic_cut_short = !is_delimiter(line[pos]);
    if (state.mnemonic_cut_short) {
        while (!is_delimiter(line[pos]))
            ++pos;
        report_field(mnemonic_too_long, cut);
    }
    state.mnemonic_text[n] = '\0';
    // Every name of the tables packs, so a longer one is none of them.
    state.mnemonic_row = n != 0 && n <= packed_name_size ? mnemonics().find(packed) : nullptr;
    // A name that no table holds cannot be rebuilt from a row: pass 2 cuts
    // such a line again.
    if (state.mnemonic_row != nullptr)
        cut |= row_number(state.mnemonic_row) << cut_row_shift;
    else if (n != 0)
        cut &= ~cut_usable;

    pos = skip_line_blanks(pos);
    copy_operand(pos);
    note_cut(cut | static_cast<std::uint32_t>(pos));
    return 1;
}

const opcode_entry *quiet_mnemonic_row() {
    const char *line = state.src_line;
    if (line[0] == '*' || line[0] == ';' || line[0] == '\0') return nullptr;
    std::size_t pos = 0;
    while (!is_delimiter(line[pos]))
        ++pos;
    pos = skip_line_blanks(pos);
    char name[mnemonic_size];
    std::size_t n = 0;
    for (; !is_delimiter(line[pos]); ++pos) {
        if (n == mnemonic_size - 1) return nullptr;
        name[n++] = to_lower(line[pos]);
    }
    name[n] = '\0';
    return n != 0 ? find_mnemonic(name) : nullptr;
}

void note_skipped_line() {
    note_cut(0);
}

void process_statement() {
    state.stmt_start = state.location;
    state.scan_pos = 0;
    const bool has_label = state.label_text[0] != '\0';
    const opcode_entry *entry = state.mnemonic_row;
    // A MACRO line's label names the macro, no symbol.
    if (has_label && is_symbol_start(state.label_text[0]) &&
        !(entry != nullptr && entry->op_class == cls_directive && entry->opcode == dir_macro))
        begin_stretch();
    if (state.mnemonic_text[0] == '\0') {
        if (has_label) define_symbol(state.label_text, state.location);
        return;
    }
    if (entry == nullptr) {
        if (has_label) define_symbol(state.label_text, state.location);
        // A name cut to nine characters is no macro's: theirs fit.
        const macro_definition *macro =
            state.mnemonic_cut_short ? nullptr : find_macro(state.mnemonic_text);
        if (macro != nullptr)
            expand_macro(*macro);
        else
            diag_error("Unrecognized Mnemonic");
        return;
    }
    if (entry->op_class == cls_directive) {
        run_directive(entry->opcode);
        return;
    }
    if (has_label) define_symbol(state.label_text, state.location);
    // Kept whether counting is on or not, for the map; the listing and the
    // total show them only when counting.
    state.line_cycles = entry->cycles;
    encode_instruction(static_cast<std::int16_t>(entry->opcode), entry->op_class);
    // The total is 32 bits and wraps, as the listing's "%d" shows it.
    if (state.cycles_on)
        state.cycle_total =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(state.cycle_total) +
                                      static_cast<std::uint32_t>(state.line_cycles));
}

const opcode_entry *find_mnemonic(const char *name) {
    std::uint64_t word;
    // Every name of the tables packs, so a longer one is none of them.
    return pack_name(name, word) ? mnemonics().find(word) : nullptr;
}
