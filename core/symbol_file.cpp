// The symbol file of sym=FILE: every symbol of the program as an EQU line,
// sorted by name, so that another program can include it (a monitor's entry
// points in an application, say) and see the same values. The target's
// predefined names stay out: every program has them already, and reading
// them again would be "Symbol Redefined"; local labels stay out as they do
// of the tables.
#include <string>

#include "assembler.h"

std::string symbol_file_text() {
    std::string rows;
    bool long_names = false;
    for (std::uint32_t node : symbols_by_name()) {
        if (node < state.predefined_symbols) continue;
        const symbol_node &symbol = state.symbols[node];
        const std::string name = symbol_name(symbol);
        long_names = long_names || name.size() >= label_size;
        char value[4];
        format_hex(value, symbol.value, 4, true);
        rows += name;
        rows += " equ $";
        rows.append(value, 4);
        rows += '\n';
    }
    // A program that reads the file back keeps names of 15 characters
    // unless told otherwise.
    return long_names ? " opt long\n" + rows : rows;
}
