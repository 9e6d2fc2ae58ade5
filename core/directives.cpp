// The directives shared by both assemblers: data, space, origin, equates,
// options, pages, END and INCLUDE; the rows of the conditional directives,
// which conditionals.cpp runs, and of MACRO and ENDM, which macros.cpp runs.
#include <cstring>
#include <string>

#include "assembler.h"
#include "emission.h"

namespace {

// gather_byte keeps at most 64 bytes of a line for the listing, so 65 is the first count that
// brings the note and 64 brings none.
void note_if_many(std::uint16_t count) {
    if (as_signed(count) > 64) diag_note("Many bytes; listing abbreviated");
}

// The test comes before the first byte, so a count of 0 emits nothing, and the unsigned count can
// run up to 65535.
void emit_repeated(std::uint16_t value, std::uint16_t count) {
    for (; count != 0; --count)
        emit_byte(value);
}

// Gives 0 to 15, or -1 for any other character, the terminating '\0' included. 'B' is lowered to
// 'b' and gives 1 + 10 = 11.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = to_lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The character a backslash sequence stands for, scan_pos on the character
// after the backslash and left behind the sequence; -1 for none.
int take_escape() {
    switch (take_char()) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    // Zero is a valid byte here, which is why failure is -1 and the caller tests for a negative
    // result.
    case '0': return 0;
    case '\\': return '\\';
    case '"': return '"';
    // Takes exactly two digits: \x41 gives 4 * 16 + 1 = 65, and in \x412 the 2 is left as an
    // ordinary character. Each digit is looked at before scan_pos moves, so a wrong character is
    // not stepped over.
    case 'x': {
        const int high = hex_digit(scan_char());
        if (high < 0) return -1;
        ++state.scan_pos;
        const int low = hex_digit(scan_char());
        if (low < 0) return -1;
        ++state.scan_pos;
        return high * 16 + low;
    }
    default: return -1;
    }
}

// An FCB item in double quotes: one byte per character, blanks and
// semicolons included, with backslash escapes. Like an expression, it ends
// at a comma or at what ends the operand field.
bool emit_quoted() {
    ++state.scan_pos;
    for (;;) {
        const char c = take_char();
        // A backslash at the very end counts as a missing quote. Testing it here keeps take_escape
        // from reading the terminator as an escape letter.
        if (c == '\0' || (c == '\\' && scan_char() == '\0')) {
            diag_error("Missing closing quote");
            return false;
        }
        if (c == '"') break;
        // Without the cast, a character above 127 could turn negative where char is signed and
        // widen to $FFxx.
        int byte = static_cast<unsigned char>(c);
        if (c == '\\' && (byte = take_escape()) < 0) {
            diag_error("Unknown escape");
            return false;
        }
        emit_byte(static_cast<std::uint16_t>(byte));
    }
    // The comma is only looked at, not taken, because the loop in emit_byte_list needs it to go on
    // to the next item.
    if (scan_char() == ',' || is_delimiter(scan_char())) return true;
    diag_error("Improper character in expression");
    return false;
}

// FDB and FCB: one item per expression, also when it fails, so both passes
// count the same bytes; a blank ends the list and the rest is comment. FCB
// also takes strings. Each has a loop of its own: one loop for both, with
// the test for a string, made the loop over the lines measurably slower.
void emit_word_list() {
    // The body runs before the comma test, so an empty operand, or a comma at the end, still
    // evaluates an expression and emits a word.
    do {
        skip_scan_blanks();
        emit_word(evaluate_expression().value);
    } while (take_char() == ',');
}

void emit_byte_list() {
    do {
        skip_scan_blanks();
        if (scan_char() == '"') {
            // A failed string ends the whole list, since scan_pos may then stand in the middle of
            // its text; a failed expression still emits its byte and the list goes on.
            if (!emit_quoted()) return;
        } else {
            emit_byte(byte_operand(evaluate_expression()));
        }
    } while (take_char() == ',');
}

// The first character serves as the delimiter: /AB/ emits $41 and $42, and // emits nothing.
// Backslashes have no special meaning here, unlike in FCB strings. Bytes go out as they are read,
// so those before a missing delimiter have been emitted when the error is reported.
void emit_string() {
    char delimiter = scan_char();
    if (is_delimiter(delimiter)) {
        diag_error("No characters specified");
        return;
    }
    ++state.scan_pos;
    for (char c; (c = scan_char()) != delimiter; ++state.scan_pos) {
        if (c == '\0') {
            diag_error("Missing Delimiter");
            return;
        }
        emit_byte(static_cast<unsigned char>(c));
    }
}

// The value comes first, then the count: $FF,4 emits four bytes of $FF. A failed value does not
// end the statement here, but a failed count does, as the number of bytes is then unknown.
void fill_bytes() {
    const std::uint16_t value = byte_operand(evaluate_expression());
    if (take_char() != ',') {
        diag_error("Missing comma in fill statement");
        return;
    }
    skip_scan_blanks();
    const expression_result count = evaluate_expression();
    if (!count.ok) return;
    note_if_many(count.value);
    emit_repeated(value, count.value);
}

void set_options() {
    state.show_address = false;
    // Lowered in place, so that the words match the lower-case names below whatever case the
    // source uses.
    for (char *p = state.operand_text; *p != '\0'; ++p)
        *p = to_lower(*p);
    // Bit 2 records that the listing was on before this line's words apply, and noc adds bit 1;
    // assemble_line prints the cycle total when both are set. So "nol,noc" with the listing on
    // still prints it, and "l,noc" with the listing off does not.
    if (state.listing_on) state.cycle_note_mask |= 2;
    do {
        skip_scan_blanks();
        const char *word = state.operand_text + state.scan_pos;
        if (word_matches(word, "l")) {
            state.listing_on = true;
        } else if (word_matches(word, "nol")) {
            state.listing_on = false;
        } else if (word_matches(word, "c")) {
            // Starts the total again from 0, while contc below resumes counting and keeps the
            // total so far.
            state.cycles_on = true;
            state.cycle_total = 0;
        } else if (word_matches(word, "noc")) {
            state.cycles_on = false;
            state.cycle_note_mask |= 1;
        } else if (word_matches(word, "contc")) {
            state.cycles_on = true;
        } else if (word_matches(word, "s")) {
            state.symtab_on = true;
        } else if (word_matches(word, "cre")) {
            state.xref_on = true;
        } else if (word_matches(word, "long")) {
            // run_pass sets this back to the command line's choice, as start_pass does for
            // precedence_on, so both passes begin alike and the word counts only from its line on.
            state.long_names = true;
        } else if (word_matches(word, "prec")) {
            state.precedence_on = true;
        } else if (word_matches(word, "noprec")) {
            state.precedence_on = false;
        } else {
            diag_error("Unrecognized or missing OPT");
        }
        // word_matches is given a pointer and not the scan position, so the word is stepped over
        // here, whether it was recognized or not.
        while (is_symbol_start(scan_char()))
            ++state.scan_pos;
    } while (take_char() == ',');
}

void eject_page() {
    state.show_address = false;
    state.hide_line = true;
    // The page number rises only when a heading is printed, so pass 1 and unlisted stretches do
    // not use up numbers.
    if (state.pass_number != 2 || !state.listing_on) return;
    listing.put("\f\n");
    listing.put_padded(state.arg_list[state.source_index], 40);
    listing.put("     page ");
    listing.put_dec_right(state.page_number, 3);
    listing.put('\n');
    ++state.page_number;
}

void end_source() {
    // Set before anything can return, so a bad entry expression still ends the source once
    // assemble_line is done with this line.
    state.end_seen = true;
    if (is_delimiter(scan_char())) return;
    const expression_result entry = evaluate_expression();
    if (!entry.ok) {
        diag_warning("Comments following END should start with semicolon");
        return;
    }
    // start_pass clears entry_set, not each source, so the first entry point given in a pass
    // stands across all its sources. write_end_record puts it into the S9 record.
    if (state.entry_set) {
        if (entry.value == state.entry_point)
            diag_warning("Entry point already specified");
        else
            diag_error("Entry point redefined");
        return;
    }
    state.entry_point = entry.value;
    state.entry_set = true;
}

// The file's name: plain up to a blank, or between double quotes, which
// allow blanks.
bool include_name(std::string &name) {
    const char *p = state.operand_text + state.scan_pos;
    if (*p == '"') {
        const char *close = std::strchr(p + 1, '"');
        if (close == nullptr) {
            diag_error("Missing Delimiter");
            return false;
        }
        name.assign(p + 1, close);
    } else {
        std::size_t n = 0;
        while (!is_delimiter(p[n]))
            ++n;
        name.assign(p, n);
    }
    // Catches both an empty operand and an empty pair of quotes.
    if (name.empty()) {
        diag_error("Include needs a file name");
        return false;
    }
    return true;
}

// The file's lines follow this one, as if they stood here.
void include_file() {
    state.show_address = false;
    std::string name;
    if (!include_name(name)) return;
    switch (open_included_source(name)) {
    // Entered only once the file is open, because end_file leaves the scope again when an included
    // file closes.
    case include_outcome::opened: enter_stretch_scope(); return;
    case include_outcome::not_found:
        diag_error(("Include file not found: " + name).c_str());
        return;
    case include_outcome::loop: diag_error(("Include loop: " + name).c_str()); return;
    case include_outcome::too_deep: diag_error("Include nesting too deep"); return;
    }
}

} // namespace

// Rows with the same code are synonyms, such as bsz and zmb. A new code needs a case in
// run_directive too, or its use ends in the fatal stop there.
constexpr opcode_entry directive_table[] = {
    {"bsz", cls_directive, dir_zmb, 0},         {"else", cls_directive, dir_else, 0},
    {"end", cls_directive, dir_end, 0},         {"endc", cls_directive, dir_endc, 0},
    {"endm", cls_directive, dir_endm, 0},       {"equ", cls_directive, dir_equ, 0},
    {"fcb", cls_directive, dir_fcb, 0},         {"fcc", cls_directive, dir_fcc, 0},
    {"fdb", cls_directive, dir_fdb, 0},         {"fill", cls_directive, dir_fill, 0},
    {"ifdef", cls_directive, dir_ifdef, 0},     {"ifeq", cls_directive, dir_ifeq, 0},
    {"ifge", cls_directive, dir_ifge, 0},       {"ifgt", cls_directive, dir_ifgt, 0},
    {"ifle", cls_directive, dir_ifle, 0},       {"iflt", cls_directive, dir_iflt, 0},
    {"ifndef", cls_directive, dir_ifndef, 0},   {"ifne", cls_directive, dir_ifne, 0},
    {"include", cls_directive, dir_include, 0}, {"macro", cls_directive, dir_macro, 0},
    {"nam", cls_directive, dir_title, 0},       {"name", cls_directive, dir_title, 0},
    {"opt", cls_directive, dir_opt, 0},         {"org", cls_directive, dir_org, 0},
    {"pag", cls_directive, dir_page, 0},        {"page", cls_directive, dir_page, 0},
    {"rmb", cls_directive, dir_rmb, 0},         {"spc", cls_directive, dir_title, 0},
    {"ttl", cls_directive, dir_title, 0},       {"zmb", cls_directive, dir_zmb, 0},
};
static_assert(names_pack_once(directive_table), "each directive packs into one word, once");
const std::size_t directive_count = sizeof directive_table / sizeof directive_table[0];

void run_directive(std::uint16_t code) {
    // The range test needs the codes of all conditionals to stay together between dir_ifeq and
    // dir_endc.
    if (code >= dir_ifeq && code <= dir_endc) {
        run_conditional(code);
        return;
    }
    if (code == dir_macro || code == dir_endm) {
        run_macro_directive(code);
        return;
    }
    // The label takes the location before the directive moves it: at $0100, a labelled RMB 4 gives
    // the label $0100 and leaves the location at $0104. EQU is left out because its label gets the
    // operand's value instead.
    if (code != dir_equ && state.label_text[0] != '\0')
        define_symbol(state.label_text, state.location);
    state.show_address = true;
    switch (code) {
    case dir_rmb: {
        const expression_result size = evaluate_expression();
        if (!size.ok) return;
        state.location = static_cast<std::uint16_t>(state.location + size.value);
        // Must follow the change of location: it writes the bytes gathered so far under their old
        // address, then takes the new location as the start of the next record.
        flush_record();
        return;
    }
    case dir_fcb: emit_byte_list(); return;
    case dir_fdb: emit_word_list(); return;
    case dir_fcc: emit_string(); return;
    case dir_org: {
        const expression_result origin = evaluate_expression();
        if (!origin.ok) return;
        state.location = state.stmt_start = origin.value;
        flush_record();
        return;
    }
    case dir_equ: {
        if (state.label_text[0] == '\0') {
            diag_error("EQU requires label");
            return;
        }
        // The value is used even when the expression fails, so the label is still defined.
        const std::uint16_t value = evaluate_expression().value;
        define_symbol(state.label_text, value);
        state.stmt_start = value;
        return;
    }
    case dir_zmb: {
        const expression_result count = evaluate_expression();
        if (!count.ok) return;
        note_if_many(count.value);
        emit_repeated(0, count.value);
        return;
    }
    case dir_fill: fill_bytes(); return;
    case dir_opt: set_options(); return;
    case dir_title: state.show_address = false; return;
    case dir_page: eject_page(); return;
    case dir_end: end_source(); return;
    case dir_include: include_file(); return;
    default: diag_fatal("Pseudo error");
    }
}
