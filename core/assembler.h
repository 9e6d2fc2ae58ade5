// The assembler core: the one state record of a run, the table row shared
// with the targets, and every operation the core and the targets call.
// A target provides exactly three things: its opcode table, target_init and
// encode_instruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "diagnostics.h"
#include "large_block.h"
#include "memory_host.h"
#include "output.h"
#include "source_reader.h"

// One row of an opcode table or of the directive table.
struct opcode_entry {
    const char *mnemonic;
    std::int8_t op_class; // '#' marks a directive row
    std::uint16_t opcode; // directive code in a directive row
    std::int8_t cycles;
};

constexpr std::int8_t cls_directive = '#';

// Instruction classes whose numbers both targets share.
enum : std::int16_t {
    cls_inherent = 0,
    cls_general = 1,
    cls_relative = 3,
    cls_no_immediate = 6,
};

// A mnemonic is found through its name packed into one word, so no name of
// a table may be longer than a word or stand in it twice; each table proves
// this where it is defined.
constexpr std::size_t packed_name_size = 8;

constexpr bool same_name(const char *a, const char *b) {
    for (; *a == *b; ++a, ++b)
        if (*a == '\0') return true;
    return false;
}

template <std::size_t n> constexpr bool names_pack_once(const opcode_entry (&table)[n]) {
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t length = 0;
        while (table[i].mnemonic[length] != '\0')
            ++length;
        if (length == 0 || length > packed_name_size) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (same_name(table[j].mnemonic, table[i].mnemonic)) return false;
    }
    return true;
}

// Target hooks: each program links exactly one target.
extern const opcode_entry target_opcodes[];
extern const std::size_t target_opcode_count;
void target_init();
void encode_instruction(std::int16_t opcode, std::int16_t op_class);

constexpr std::size_t src_line_size = 512;
constexpr std::size_t label_size = 16;
// With "long", labels keep up to 63 characters.
constexpr std::size_t long_label_size = 64;
constexpr std::size_t mnemonic_size = 10;

// One symbol. A label keeps at most 15 characters unless "long" is on, so
// nearly every name fits here, zero-padded, and names compare as two words.
// A longer name keeps its first 15 characters here and a 1 in the last
// byte, which no shorter name has there; the rest of it is kept aside
// (symbols.cpp).
// No symbol's number.
constexpr std::size_t no_symbol_number = static_cast<std::size_t>(-1);

struct symbol_node {
    char name[label_size];
    std::uint16_t value;
};

// A place of the symbol index: the name's hash (0 marks a free place) and the
// number of its node, so a probe reads a node only when the hash agrees.
struct symbol_slot {
    std::uint32_t hash;
    std::uint32_t node;
};

// The index's places, old_size of them (a power of two, at most half of
// them taken) and as many free ones behind them, rearranged in place for a
// search from each hash's home with a mask twice as large (symbols.cpp).
void double_places_in_place(symbol_slot *places, std::size_t old_size);

// One line of the cross-reference: the definition (pass 1) or a use (pass 2)
// of the symbol numbered node. They are kept in the order they happen and
// grouped by symbol only when the cross-reference is printed.
struct symbol_ref {
    std::uint32_t node;
    std::uint32_t line;
};

// The cross-reference lines in blocks of a fixed size, each line as the
// change of its line number and of its node from the line kept before it
// (symbols.cpp): appending never moves what is kept, memory grows by one
// block at a time, and most lines take 2 bytes.
constexpr std::size_t ref_block_size = 1 << 16;
struct ref_block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t used = 0; // of a block before the last; the last ends at ref_next
};

// A conditional directive's frame, open until its ENDC.
struct condition_frame {
    std::size_t depth = 0; // scope_depth() when it began: it belongs to that file or expansion
    std::int64_t line = 0; // its line in that file
    bool else_seen = false;
    bool assembling = false; // the lines of its present branch are assembled
};

// A line of pass 2 that emitted bytes: where it stands, its address, and
// its bytes, the count of bytes emitted before its first one.
struct emitting_line {
    std::uint32_t record = 0; // the file, as source_reader::records numbers them
    std::uint32_t line = 0;   // in that file, from 1
    std::uint16_t address = 0;
    std::int16_t cycles = 0;
    std::size_t first_byte = 0;
};

// Where a line of pass 2 stands, by its number over all files.
struct line_place {
    std::uint32_t record = 0;
    std::uint32_t line = 0;
};

// A warning or a note of pass 2, for the map.
struct kept_diagnostic {
    bool in_file = false; // false: about the command line
    std::uint32_t record = 0;
    std::int64_t line = 0;
    bool warning = true; // false: a note
    std::string message;
};

// What the debugger file and the map tell of pass 2.
struct line_records {
    bool wanted = false; // noi= or map= asks for them
    // Every byte, in order, as the records were written; those of the
    // record still pending follow them.
    std::vector<std::uint8_t> emitted_bytes;
    std::vector<emitting_line> emitting; // every line that emitted bytes
    // By line number over all files; place 0 is the command line (d=). Kept
    // for the map only, as are the diagnostics.
    bool keep_places = false;
    std::vector<line_place> places;
    std::vector<kept_diagnostic> diagnostics;
    // Of the line being assembled.
    line_place current;
    std::size_t line_first_byte = 0;
};

// One line of a macro's body as it was read, and where it stands, for the
// notes of diagnostics inside an expansion.
struct macro_line {
    std::string text;
    std::size_t record = 0; // the file's place in source_reader::records
    std::int64_t line = 0;  // its line in that file
};

struct macro_definition {
    std::string name; // as the definition wrote it
    std::vector<macro_line> body;
};

// An expansion being assembled: the macro, its arguments and its number
// (\@), the body line next to assemble, and what it hides of the scope it
// was called from.
struct macro_expansion {
    std::size_t macro = 0; // its place in state.macros
    std::vector<std::string> arguments;
    std::uint32_t number = 0;
    std::size_t next_line = 0;
    std::size_t file_depth = 0; // the open files when it began: it stands above the innermost
};

// The one record of a run. Each group names the files that write it; every
// other file only reads it. Besides, driver.cpp starts each pass and each
// line, so it sets to their starting values the fields that a pass or a line
// begins from (start_pass, init_pass2, assemble_file); its option words set
// the same switches as OPT; and it closes the run's files at its end.
struct assembler_state {
    // The run and its counters (driver.cpp; source_reader.cpp reads through
    // source). Line and diagnostic counters are 64-bit: no input can make
    // them wrap.
    const char *program_name = "asm"; // "asm-a" or "asm-b"
    int arg_count = 0;                // the command line as main got it
    char **arg_list = nullptr;        // argument 0 is the program
    int source_count = 0;             // arguments 1..source_count are sources
    int source_index = 0;             // the source being read, 1-based
    int pass_number = 0;              // 1 or 2
    std::int64_t global_line = 0;     // lines read in this pass, all files
    std::int64_t error_count = 0;     // of this pass, counted by diagnostics.cpp
    std::int64_t warning_count = 0;   // of this pass, counted by diagnostics.cpp
    bool gnu_form = false;            // diagnostics in the GNU form on standard error
    std::string held_diagnostics;     // diagnostics.cpp: GNU-form lines of pass 1
    source_reader source;             // the open files (source_reader.cpp)
    // The program this run is embedded in, nullptr for a command-line run
    // (memory_host.h): every file that reports to it or asks it reads this.
    memory_host *host = nullptr;

    // The files option words name (output_files.cpp): each empty for none.
    // object_named: o=FILE gave the object's name.
    bool object_named = false;
    std::string dependency_name;  // dep=FILE
    std::string symbol_file_name; // sym=FILE
    std::string noice_file_name;  // noi=FILE
    std::string map_file_name;    // map=FILE

    // The current line and its fields (line_fields.cpp; source_reader.cpp
    // fills src_line, every operand reader moves scan_pos, OPT lowers the
    // case of operand_text and END sets end_seen).
    // The line as read, without its line end, at most src_line_size - 1
    // characters; with room behind it for copies in pieces of 16 bytes.
    char src_line[src_line_size + 16] = {};
    std::size_t src_length = 0;                 // characters in src_line
    char label_text[long_label_size] = {};      // label field, cut to 15 (or 63) characters
    char mnemonic_text[mnemonic_size] = {};     // mnemonic field, lower case
    const opcode_entry *mnemonic_row = nullptr; // its row, none if unknown or empty
    // The operand field and what follows it, with room behind it so that a
    // symbol's name can be read as 16 bytes wherever it ends.
    char operand_text[src_line_size + label_size] = {};
    std::size_t scan_pos = 0; // next character of operand_text to read
    bool end_seen = false;    // END ends the file being read
    // Every line assembled in this pass, expanded ones too, counted from 1:
    // what a line's cut and its forward references are noted by, as an
    // expansion's lines all list under the line number of its call.
    std::int64_t line_serial = 0;
    bool mnemonic_cut_short = false; // the mnemonic field held more than 9 characters

    // Long names (symbols.cpp, directives.cpp): "long" on the command line,
    // and whether labels keep 63 characters now (each pass starts from the
    // command line's choice, then OPT LONG may turn it on).
    bool long_on_command_line = false;
    bool long_names = false;

    // Local labels (local_labels.cpp): the stretch that 1$ ... 99999$ belong
    // to now, the stretches begun in this pass, and the stretch of each
    // included file or expansion's caller, which its end brings back.
    std::uint32_t stretch = 0;
    std::uint32_t stretch_count = 0;
    std::vector<std::uint32_t> outer_stretches;

    // Macros (macros.cpp): the definitions of pass 1, which pass 2 uses as
    // they are; the definition being read; the expansions under way, the
    // innermost last; the expansions of this pass and their lines.
    std::vector<macro_definition> macros;
    std::unordered_map<std::string, std::size_t> macro_index; // by lower-case name
    bool defining_macro = false;
    bool keeping_definition = false; // the lines being read are kept as a body
    std::int64_t definition_line = 0;
    std::vector<macro_expansion> expansions;
    std::uint32_t expansion_count = 0;
    std::int64_t expanded_lines = 0;

    // Conditional assembly (conditionals.cpp): the open conditionals, the
    // conditionals opened inside the branch being skipped, and the branch
    // each conditional of pass 1 took, in order, for pass 2 to take again.
    std::vector<condition_frame> conditions;
    std::int64_t skipped_nesting = 0;
    std::vector<bool> branches_taken;
    std::size_t next_branch = 0;

    // Location and entry point (emission.cpp, directives.cpp; line_fields.cpp
    // sets stmt_start for each statement).
    std::uint16_t location = 0;    // address of the next byte
    std::uint16_t stmt_start = 0;  // location at the start of the statement ('*')
    std::uint16_t entry_point = 0; // address of the S9 record
    bool entry_set = false;        // END gave the entry point

    // The listing (listing.cpp, directives.cpp; emission.cpp keeps the
    // line's bytes).
    bool listing_on = false;     // "nol" and OPT turn it off and on
    bool show_address = false;   // list the location even without bytes
    bool hide_line = false;      // this line is not listed (PAGE)
    bool line_skipped = false;   // a condition skipped this line: listed with '-'
    bool list_skipped = true;    // "noskip" leaves skipped lines out of the listing
    bool line_expanded = false;  // the line comes from a macro's body: listed with '+'
    bool list_expansions = true; // "noexp" lists a macro's call only
    int list_count = 0;          // bytes of this line kept for the listing
    // The first 64 bytes of this line, and room for gather_bytes to store
    // three where one or two are kept.
    std::uint8_t list_bytes[64 + 2] = {};
    int page_number = 2; // of the next page header
    // The number of the last listed line as text, at least four digits: the
    // next line's number is mostly this one counted up.
    std::int64_t listed_line = -1;
    char listed_line_text[24] = {};
    int listed_line_length = 0;
    bool symtab_on = false; // print the symbol table at the end
    bool xref_on = false;   // print the cross-reference at the end
    // Pass 2 keeps each use of a symbol for the cross-reference: only what
    // will be read is kept (definitions are kept in any case, one a symbol).
    bool uses_kept = false;

    // The addressing form the target chose for the current instruction, in
    // words ("extended"), for the host; nullptr for a line without one.
    const char *addressing_form = nullptr;
    // A forward reference made the target keep a longer form than the value,
    // known only in pass 2, would need.
    bool forced_long_form = false;
    // How operators rank (driver.cpp's option words, OPT; start_pass sets
    // precedence_on to the command line's choice, so both passes read each
    // line alike).
    bool precedence_chosen = false; // "prec": C's ranks from the first line
    bool precedence_on = false;     // C's ranks on this line, else left to right
    bool precedence_warn = false;   // "precwarn": warn where the two readings differ

    // Cycle counts (line_fields.cpp, directives.cpp; target A adds its
    // addressing modes' cycles to line_cycles).
    bool cycles_on = false;       // "c" and OPT C count, "noc" stops
    std::int16_t line_cycles = 0; // of the current instruction
    std::int32_t cycle_total = 0; // wraps at 32 bits
    // OPT on this line turned counting off (1) with the listing on (2): the
    // total is printed after the line.
    int cycle_note_mask = 0;

    // The object file and its pending S1 record (emission.cpp).
    out_stream object;       // the .s19 file's temporary
    std::string object_name; // named after the first source
    int rec_count = 0;       // bytes in rec_bytes
    // Data of the pending S1 record, at most 32 bytes, and room for
    // gather_bytes to store three where one or two are kept.
    std::uint8_t rec_bytes[32 + 2] = {};
    std::uint16_t rec_address = 0; // load address of rec_bytes[0]
    // The temporary's handle, which the system layer closes at the commit.
    sys::file_handle object_handle = sys::no_file;

    // The forward-reference file (forward_refs.cpp): written in pass 1,
    // read back in pass 2 one record ahead.
    // Private to the run: nothing is left behind. A run with a host keeps
    // the notes in fwd_memory instead of a file.
    sys::file_handle fwd_handle = sys::no_file;
    std::string fwd_memory;
    std::size_t fwd_memory_pos = 0;  // next unread byte of fwd_memory
    out_stream fwd_out;              // pass-1 records, buffered
    std::size_t fwd_in_pos = 0;      // next unread byte of fwd_in
    std::size_t fwd_in_len = 0;      // bytes of fwd_in filled
    unsigned char fwd_in[1 << 16];   // pass-2 read buffer
    std::uint32_t fwd_next_file = 0; // the next record, 0 when none is left
    std::uint32_t fwd_next_line = 0;

    // Pass 1's cut of every line, by line_serial, for pass 2 (line_cuts.cpp).
    // They stay in cut_buffer while they fit, else go out to a private file
    // a buffer at a time and are read back in order; a run with a host keeps
    // them in cut_memory instead of a file.
    sys::file_handle cut_handle = sys::no_file;
    std::string cut_memory;
    std::size_t cut_memory_pos = 0;   // next unread byte of cut_memory
    std::size_t cuts_noted = 0;       // in pass 1, every one kept
    bool cuts_spilled = false;        // some went out of cut_buffer
    std::size_t cut_buffer_first = 0; // the line of cut_buffer[0]
    std::size_t cut_buffer_len = 0;   // cuts of cut_buffer filled
    std::uint32_t cut_buffer[1 << 14];

    // The symbols (symbols.cpp), in the order of definition, so those defined
    // together share cache lines; a power-of-two index at most half full, for
    // look-ups in every order of definition; the cross-reference lines, with
    // the free part of the last block.
    std::vector<symbol_node> symbols;
    // The index's places in one large block, in huge pages where the system
    // has them: look-ups land all over a large program's index, and in small
    // pages nearly each would miss the page tables' cache as well.
    sys::large_block symbol_index;
    std::size_t symbol_index_size = 0; // places, a power of two; 0 before the first
    // The names looked up or defined lately, by a few bits of their first
    // 16 bytes, with their nodes: most look-ups are of a name used or
    // defined a few lines before, or in pass 2 defined a few lines on, and
    // find it here without the index; pass 1 notes names not defined yet.
    struct recent_name {
        std::uint64_t word[2]; // as the node holds them; no name is all zeros
        std::uint32_t node;    // or not_yet_defined (symbols.cpp)
    };
    recent_name recent_names[256] = {};
    // The index's block once pass 2 no longer needs it, of spent_index_bytes:
    // its pages are in place, so the tables' sort takes it when it is enough.
    sys::large_block spent_index;
    std::size_t spent_index_bytes = 0;
    // The first symbol that a line defined in pass 1 (no_symbol_number before
    // one), and pass 2's definitions by lines so far: pass 2 defines the
    // same symbols in the same order, so each one's node is the next.
    std::size_t first_line_node = no_symbol_number;
    std::size_t definitions_taken = 0;
    // The characters from the 16th on of each name longer than 15, by node.
    std::unordered_map<std::uint32_t, std::string> long_name_tails;
    std::vector<ref_block> ref_blocks;
    std::uint8_t *ref_next = nullptr;
    std::uint8_t *ref_end = nullptr;
    symbol_ref last_ref = {0, 0}; // what the next line's changes are from
    // The symbols numbered below this one are the target's predefined names.
    std::size_t predefined_symbols = 0;

    // What pass 2 emitted, line by line, kept only for noi= and map=
    // (line_records.cpp; emission.cpp adds each record's bytes, diagnostics.cpp
    // each warning and note): keep_lines
    // is set for pass 2 alone, so that each line asks one question.
    bool keep_lines = false;
    line_records lines;
};

extern assembler_state state;
extern out_stream listing; // standard output

// The run. program_name names the program in messages that belong to no
// line. With a host the run reads its buffers and writes no file.
int assemble_main(int argc, char **argv, const char *program_name = "asm",
                  memory_host *host = nullptr);

// The open files and expansions: each conditional belongs to one of them.
inline std::size_t scope_depth() {
    return state.source.open.size() + state.expansions.size();
}

// Line fields, dispatch and text helpers.
// Cuts src_line into its fields and finds the mnemonic's row; 0 for a line
// without a statement. Pass 2 takes what pass 1 found on the same line.
int split_line();

// Pass 1's cuts of the lines, by line_serial, for pass 2 (line_cuts.cpp).
// Cuts are noted in the order of their lines, the first for line 1.
void keep_line_cut(std::uint32_t cut);
// Pass 2 begins: the cuts are read from the first on.
void rewind_line_cuts();
// The cut of the line counted from 0, when pass 1 noted one and it is asked
// for at or after the last line asked; false otherwise.
bool find_line_cut(std::size_t line, std::uint32_t &cut);
// Pass 2 is over: its lines' cuts are not needed any more.
void forget_line_cuts();
void process_statement();
const opcode_entry *find_mnemonic(const char *name);
// The row of the mnemonic of a line that a condition may skip, found
// without a diagnostic; none for a comment or an unknown name.
const opcode_entry *quiet_mnemonic_row();
// A skipped line has no cut for pass 2 to take.
void note_skipped_line();
extern const opcode_entry directive_table[];
extern const std::size_t directive_count;

// Character classes by table, one look-up each; codes from 128 up belong to
// none of them.
enum : std::uint8_t {
    class_whitespace = 1,   // blank, tab, line feed
    class_delimiter = 2,    // whitespace, ';' and the terminator
    class_symbol_start = 4, // letters, '_' and '.'
    class_symbol = 8,       // symbol starts, digits and '$'
    class_operator = 16,    // + - * / & % | ^, the operators of one character
};

struct char_class_table {
    std::uint8_t bits[256] = {};
    constexpr char_class_table() {
        for (int c : {' ', '\t', '\n'})
            bits[c] = class_whitespace | class_delimiter;
        bits[static_cast<int>(';')] = bits[0] = class_delimiter;
        for (int c = 'a'; c <= 'z'; ++c)
            bits[c] = bits[c - 32] = class_symbol_start | class_symbol;
        bits[static_cast<int>('_')] = bits[static_cast<int>('.')] =
            class_symbol_start | class_symbol;
        for (int c = '0'; c <= '9'; ++c)
            bits[c] = class_symbol;
        bits[static_cast<int>('$')] = class_symbol;
        for (int c : {'+', '-', '*', '/', '&', '%', '|', '^'})
            bits[c] = class_operator;
    }
};
inline constexpr char_class_table char_classes{};

inline bool in_class(char c, std::uint8_t mask) {
    return (char_classes.bits[static_cast<unsigned char>(c)] & mask) != 0;
}
inline bool is_whitespace(char c) {
    return in_class(c, class_whitespace);
}
inline bool is_delimiter(char c) {
    return in_class(c, class_delimiter);
}
inline char to_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
inline std::uint16_t low_byte(std::uint16_t v) {
    return v & 0xFF;
}
inline std::uint16_t high_byte(std::uint16_t v) {
    return (v >> 8) & 0xFF;
}
inline bool is_symbol_start(char c) {
    return in_class(c, class_symbol_start);
}
inline bool is_symbol_char(char c) {
    return in_class(c, class_symbol);
}
inline std::size_t skip_blanks(const char *text, std::size_t pos) {
    while (is_whitespace(text[pos]))
        ++pos;
    return pos;
}
// The character after a whole word of an operand or option.
inline bool ends_word(char c) {
    switch (c) {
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
bool word_matches(const char *text, const char *word);
inline std::int16_t as_signed(std::uint16_t v) {
    return static_cast<std::int16_t>(v);
}

// The character at scan_pos; stepping past it never leaves the text.
inline char scan_char() {
    return state.operand_text[state.scan_pos];
}
inline char take_char() {
    char c = state.operand_text[state.scan_pos];
    if (c != '\0') ++state.scan_pos;
    return c;
}
inline void skip_scan_blanks() {
    state.scan_pos = skip_blanks(state.operand_text, state.scan_pos);
}

// Symbol table and cross-reference.
int define_symbol(const char *name, std::uint16_t value);
// The name is length characters at text, and 16 bytes from text on can be
// read (as in operand_text). The node stays valid until the next definition.
symbol_node *lookup_symbol(const char *text, std::size_t length);
// The same without a diagnostic: nullptr when the name is not defined.
symbol_node *find_symbol(const char *text, std::size_t length);
void add_reference(symbol_node *node);
// The name as defined, all of its characters.
std::string symbol_name(const symbol_node &node);
// The passes are over: no name is looked up any more, and the printed tables
// need only the symbols and their lines.
void forget_symbol_index();
void print_symbols();
void print_xref();
// The numbers of the symbols the tables print (local labels left out), in
// their order.
std::vector<std::uint32_t> symbols_by_name();
// Each symbol's lines, by its number: its definition first, then its uses,
// as the cross-reference shows them.
std::vector<std::vector<std::uint32_t>> symbol_lines();
void release_symbols();

// Forward-reference file.
void open_fwd_file();
void record_fwd_ref();
void rewind_fwd_file();
// In pass 2: true, and the record consumed, when the next record is for the
// line being read.
bool take_due_fwd_ref();
void remove_fwd_file();

// Expressions. The operand form an expression asks for: '<' the short
// (8-bit) form, '>' or a forward reference the long (16-bit) one, since a
// value unknown in pass 1 must not shrink the statement in pass 2.
enum class operand_form : std::uint8_t { any, short_form, long_form };

// Eight bytes, one whole register: at six, the compiler copies each result
// through memory on its way to the caller, which every operand pays.
struct alignas(8) expression_result {
    std::uint16_t value = 0; // modulo 65536; 0 when a term failed
    // Read whole and followed by a proper end; otherwise already reported.
    bool ok = false;
    // Named a symbol not yet defined (pass 1) or consumed a forward-reference
    // record (pass 2), whatever its prefix.
    bool forward = false;
    operand_form form = operand_form::any;
};

// Reads the expression at scan_pos and leaves scan_pos behind it.
// bracket_ends lets one evaluation also stop at ']'.
expression_result evaluate_expression(bool bracket_ends = false);
// evaluate_expression where the text at scan_pos begins with the name of the
// symbol numbered node, length characters long: when the name alone is the
// expression, as a register's name often is, it is used without a look-up.
expression_result evaluate_expression_at_name(std::uint32_t node, std::size_t length,
                                              bool bracket_ends = false);
// The low byte of an operand bound for a byte field, with the warning
// "Value truncated" when it does not fit: -32768 to 255 fit (a negative value
// goes out as its two's complement), and '<' asks for the low byte of any
// value. Checked in both passes, as FCB has always done.
std::uint16_t byte_operand(const expression_result &operand);
// The low bits of an operand bound for an unsigned field of that many bits
// (0 to 2^bits - 1), with the warning "Value truncated" when it does not fit.
// Pass 1 puts 0 for each name not yet defined, so a value with a forward
// reference is checked in pass 2 only: label-1 must not warn in pass 1.
std::uint16_t unsigned_operand(const expression_result &operand, int bits);
inline bool is_operator(char c) {
    return in_class(c, class_operator);
}

// Code emission and the object file.
// Names the object file after the first source, unless o=FILE named it.
void name_object_file();
// Creates the object file's temporary.
void open_object_file();
// emit_byte and emit_word: emission.h.
void flush_record();
// Writes the S9 record: the object file is whole, still under its
// temporary name.
void write_end_record();
// Puts the object file and every file that option words name in place
// together, the object last, as the run's very last step.
void commit_outputs();
// Removes every unfinished output: the run failed.
void discard_outputs();

// Directives: the code of each directive row.
enum directive_code : std::uint16_t {
    dir_rmb = 0,
    dir_fcb = 1,
    dir_fdb = 2,
    dir_fcc = 3,
    dir_org = 4,
    dir_equ = 5,
    dir_zmb = 6,
    dir_fill = 7,
    dir_opt = 8,
    dir_title = 9,
    dir_page = 10,
    dir_end = 11,
    dir_include = 12,
    // The conditional directives, from dir_ifeq to dir_endc.
    dir_ifeq = 13,
    dir_ifne = 14,
    dir_iflt = 15,
    dir_ifle = 16,
    dir_ifgt = 17,
    dir_ifge = 18,
    dir_ifdef = 19,
    dir_ifndef = 20,
    dir_else = 21,
    dir_endc = 22,
    dir_macro = 23,
    dir_endm = 24,
};
void run_directive(std::uint16_t code);

// Conditional assembly.
inline bool is_conditional(const opcode_entry *row) {
    return row != nullptr && row->op_class == cls_directive && row->opcode >= dir_ifeq &&
           row->opcode <= dir_endc;
}
// A pass starts with no conditional open.
void start_conditions();
// A condition's branch not taken is being read.
inline bool in_skipped_branch() {
    return !state.conditions.empty() && !state.conditions.back().assembling;
}
// In a skipped branch, true when the condition skips the line just read,
// whose mnemonic's row is row: it is neither assembled nor checked.
// Conditionals inside a skipped branch are only counted, so that its ELSE or
// ENDC is found.
bool skip_line(const opcode_entry *row);
void run_conditional(std::uint16_t code);
// The innermost file ends: each conditional it left open is an error.
void end_file_conditions();

// Local labels: 1$ to 99999$ name a label of the stretch they stand in. A
// stretch begins at each named source, at each line that defines an
// ordinary label, and at each included file and expansion, whose end brings
// back the stretch it was opened from.
// One to five digits and a '$', length characters at text.
bool is_local_label(const char *text, std::size_t length);
// The name the symbol table keeps the local label at text under: its digits
// and '$', then the stretch in hexadecimal; at most 15 characters, zero
// padded to 16 bytes. Gives its length.
std::size_t local_symbol_key(const char *text, std::size_t length, char (&key)[label_size]);
void start_named_source_stretch();
void begin_stretch();
void enter_stretch_scope();
void leave_stretch_scope();

// Macros: definitions, calls and the lines of their expansions.
// A pass starts with no expansion and no definition open.
void start_macros();
// The line just read belongs to a definition: kept as a body line (pass 1)
// until ENDM ends the definition.
void take_definition_line();
// MACRO and ENDM outside a definition.
void run_macro_directive(std::uint16_t code);
// The macro the mnemonic field names, or none.
const macro_definition *find_macro(const char *name);
// Starts the expansion of the macro with the line's operand as arguments.
void expand_macro(const macro_definition &macro);
// The next line of the innermost expansion into src_line, when one stands
// above the innermost file and has a line left.
bool expansion_is_innermost();
bool next_expanded_line();
// The innermost expansion is over, or every one above the innermost file
// is abandoned (END, an error that stops them).
void end_expansion();
void abandon_expansions();
// The file being read ends: a definition it left open is an error.
void end_file_macros();

// The option words about the program's files and symbols: i=DIR,
// d=NAME[=VALUE] and noskip. False for any other word.
bool apply_file_option(const char *word);

// The files that option words name besides the object, and the object's
// own name from o=FILE (output_files.cpp). Their names are taken from the
// option words before the run begins, so that a name shared with a source or
// with another output stops it before anything is written; they are written
// once the run has succeeded and put in place with the object, all or none.
void take_output_names(int first_option, int argc, char **argv);
// True for o=, sym=, noi=, map= and dep= words, already taken.
bool is_output_option(const char *word);
void check_output_names();
// Each file's temporary, left pending for commit_outputs.
void write_output_files();
// The message of a failed write of the output of that name.
const char *write_failure_message(const std::string &name);

// The texts of those files, from the symbols and the lines pass 2 kept.
std::string dependency_rules(); // dependencies.cpp
std::string symbol_file_text(); // symbol_file.cpp
std::string noice_file_text();  // noice_file.cpp
std::string line_map_text();    // line_map.cpp

// What pass 2 emitted, line by line, for noi= and map= (line_records.cpp).
void start_line_record();
void end_line_record();
// Each record's bytes as it is written: every byte of pass 2 goes through
// one, so the bytes cost nothing more one by one. Never inlined, so that
// emit_byte's path stays as short as in a run without noi= or map=.
[[gnu::noinline]] void keep_emitted_bytes(const std::uint8_t *bytes, int count);
// The files that the records name, each once, in the order first opened:
// the number of each record's file in that list, and the names.
struct file_list {
    std::vector<std::uint32_t> of_record;
    std::vector<std::string> names;
};
file_list distinct_files();

// Listing.
void list_line();
void print_cycle_total();
