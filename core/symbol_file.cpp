// The symbol file of sym=FILE: every symbol of the program as an EQU line,
// sorted by name, so that another program can include it (a monitor's entry
// points in an application, say) and see the same values. The target's
// predefined names stay out: every program has them already, and reading
// them again would be "Symbol Redefined".
#include <string>

#include "assembler.h"

std::string symbol_file_text() {
    std::string text;
    for (std::uint32_t node : symbols_by_name()) {
        if (node < state.predefined_symbols) continue;
        const symbol_node &symbol = state.symbols[node];
        char value[4];
        format_hex(value, symbol.value, 4, true);
        text += name_of(symbol);
        text += " equ $";
        text.append(value, 4);
        text += '\n';
    }
    return text;
}
