// The NoICE file of noi=FILE: the commands that the NoICE debugger reads,
// one a line. DEF NAME VALUE for each symbol, then for each file the run
// read FILE NAME, LINE N ADDRESS for each of its lines that emitted bytes,
// and ENDFILE; numbers in hexadecimal without a prefix, as NoICE reads them.
#include <string>
#include <vector>

#include "assembler.h"

namespace {

// NoICE takes a name of letters, digits and '_' that does not begin with a
// digit; '.' and '$' mean other things to it, so names with them stay out.
bool noice_takes(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return !name.empty();
}

void put_hex(std::string &text, std::uint16_t value) {
    char digits[4];
    format_hex(digits, value, 4, true);
    text.append(digits, 4);
}

} // namespace

std::string noice_file_text() {
    std::string text;
    for (std::uint32_t node : symbols_by_name()) {
        const symbol_node &symbol = state.symbols[node];
        std::string name = symbol_name(symbol);
        if (node < state.predefined_symbols || !noice_takes(name)) continue;
        text += "DEF ";
        text += name;
        text += ' ';
        put_hex(text, symbol.value);
        text += '\n';
    }
    file_list files = distinct_files();
    std::vector<std::vector<const emitting_line *>> lines_of_file(files.names.size());
    for (const emitting_line &line : state.lines.emitting)
        lines_of_file[files.of_record[line.record]].push_back(&line);
    for (std::size_t file = 0; file < files.names.size(); ++file) {
        text += "FILE " + files.names[file] + '\n';
        for (const emitting_line *line : lines_of_file[file]) {
            text += "LINE " + std::to_string(line->line) + ' ';
            put_hex(text, line->address);
            text += '\n';
        }
        text += "ENDFILE\n";
    }
    return text;
}
