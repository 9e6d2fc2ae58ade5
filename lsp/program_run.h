// One program assembled in memory, both passes, with what an editor asks
// about it: the diagnostics as the gnu form gives them, the symbols with
// their definitions and every use, and each line's address, bytes, cycles
// and addressing form. Places are byte columns in the lines as the
// assembler read them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "memory_host.h"

namespace lsp {

struct byte_span {
    std::size_t begin = 0, end = 0;
};

// The label, mnemonic and operand fields of a line as the assembler cuts
// them; empty spans where a field is missing.
struct line_fields {
    byte_span label, mnemonic, operand;
};
line_fields cut_fields(std::string_view line);

// A line of one of the program's files: its number there counts from 1. A
// place of no file (a symbol from the command line) has file -1.
struct place {
    int file = -1;
    std::int64_t line = 0;
};

struct found_diagnostic {
    place where;
    byte_span span;
    diagnostic_kind kind = diagnostic_kind::error;
    std::string message;
};

enum class symbol_kind { code_label, data_label, equate, predefined };

struct found_symbol {
    std::string name;
    std::uint16_t value = 0;
    symbol_kind kind = symbol_kind::code_label;
    place defined;
    byte_span span; // the label on its line
};

struct symbol_use {
    place where;
    byte_span span;
    std::uint32_t symbol = 0; // index into symbols
};

struct found_line {
    place where;
    std::string text;
    std::uint16_t address = 0;
    std::vector<std::uint8_t> bytes;
    int cycles = 0;
    std::string mnemonic;                   // lower case, "" for none
    std::string form;                       // the addressing form of an instruction, "" for none
    bool forced_long = false;               // a forward reference kept the longer form
    std::vector<std::uint32_t> forward_ref; // symbols used here before their definition
};

struct program_results {
    std::vector<std::string> files; // names as opened, in the order first opened
    std::vector<found_diagnostic> diagnostics;
    std::vector<std::string> run_messages; // errors about no line
    std::vector<found_symbol> symbols;
    std::vector<symbol_use> uses;
    std::vector<found_line> lines; // of the last pass that ran
    bool second_pass = false;      // pass 2 ran: the lines have their bytes
};

// The sources, as the run names them, and the option words; a source is read
// from the buffer that texts gives for its name, or from the disk.
using text_lookup = std::function<const std::string *(const std::string &name)>;
program_results assemble_in_memory(const char *program_name,
                                   const std::vector<std::string> &sources,
                                   const std::vector<std::string> &words, const text_lookup &texts);

} // namespace lsp
