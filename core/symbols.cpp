// The symbol table and the cross-reference. Look-ups go through a hash index,
// so they cost the same in every order of definition; the printed tables are
// sorted byte-wise by name when they are printed.
#include <algorithm>
#include <vector>

#include "assembler.h"

namespace {

std::uint32_t new_ref(std::int32_t line) {
    if (state.refs.empty()) state.refs.push_back({0, 0}); // index 0 means "none"
    state.refs.push_back({line, 0});
    return static_cast<std::uint32_t>(state.refs.size() - 1);
}

std::vector<const symbol_node *> sorted_symbols() {
    std::vector<const symbol_node *> list;
    list.reserve(state.symbols.size());
    for (const symbol_node &node : state.symbols)
        list.push_back(&node);
    std::sort(list.begin(), list.end(), [](const symbol_node *a, const symbol_node *b) {
        return a->name < b->name; // char_traits<char> compares as unsigned bytes
    });
    return list;
}

void put_name_and_value(const symbol_node &node) {
    listing.put_padded(node.name.c_str(), 16);
    listing.put(' ');
    listing.put_hex(node.value, 4);
}

} // namespace

int define_symbol(const char *name, std::uint16_t value) {
    if (!is_symbol_start(name[0])) {
        diag_error("Illegal Symbol Name");
        return 0;
    }
    if (symbol_node *node = lookup_symbol(name)) {
        if (state.pass_number == 2) {
            if (node->value == value) return 1;
            diag_error("Phasing Error");
            return 0;
        }
        diag_error("Symbol Redefined");
        return 0;
    }
    symbol_node &node = state.symbols.emplace_back();
    node.name = name;
    node.value = value;
    node.refs_head = node.refs_tail = new_ref(state.global_line);
    state.symbol_index.emplace(node.name, &node);
    return 1;
}

symbol_node *lookup_symbol(std::string_view name) {
    auto it = state.symbol_index.find(name);
    if (it != state.symbol_index.end()) {
        state.found_value = it->second->value;
        return it->second;
    }
    state.found_value = 0;
    if (state.pass_number == 2) diag_error("symbol Undefined on pass 2");
    return nullptr;
}

void add_reference(symbol_node *node) {
    std::uint32_t link = new_ref(state.global_line);
    state.refs[node->refs_tail].next = link;
    node->refs_tail = link;
}

void print_symbols() {
    for (const symbol_node *node : sorted_symbols()) {
        put_name_and_value(*node);
        listing.put('\n');
    }
}

void print_xref() {
    for (const symbol_node *node : sorted_symbols()) {
        put_name_and_value(*node);
        listing.put(" *");
        // Ten numbers on the first line, eleven on every continuation line.
        int counter = 1;
        for (std::uint32_t link = node->refs_head; link != 0; link = state.refs[link].next) {
            if (counter <= 10) {
                ++counter;
            } else {
                listing.put("\n                       ");
                counter = 1;
            }
            listing.put_dec(state.refs[link].line, 4);
            listing.put(' ');
        }
        listing.put('\n');
    }
}

void release_symbols() {
    // The index points into the nodes, so it goes first.
    std::unordered_map<std::string_view, symbol_node *>().swap(state.symbol_index);
    std::deque<symbol_node>().swap(state.symbols);
    std::vector<ref_link>().swap(state.refs);
}
