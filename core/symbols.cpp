// The symbol table and the cross-reference. Look-ups go through a hash index,
// so they cost the same in every order of definition; the printed tables are
// sorted byte-wise by name when they are printed.
#include <algorithm>
#include <iterator>
#include <vector>

#include "assembler.h"

namespace {

std::uint32_t new_ref(std::int32_t line) {
    if (state.refs.empty()) state.refs.push_back({0, 0}); // index 0 means "none"
    state.refs.push_back({line, 0});
    return static_cast<std::uint32_t>(state.refs.size() - 1);
}

std::uint64_t name_hash(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    // Spread the bits so the low ones make a good index.
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9u;
    h ^= h >> 32;
    return h == 0 ? 1 : h;
}

// The place of name: where it is, or the free place where it would go.
symbol_slot &find_slot(std::string_view name, std::uint64_t hash) {
    std::size_t mask = state.symbol_index.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        symbol_slot &slot = state.symbol_index[i];
        if (slot.hash == 0 || (slot.hash == hash && slot.node->name == name)) return slot;
    }
}

void grow_index() {
    std::vector<symbol_slot> previous(
        state.symbol_index.empty() ? 1024 : 2 * state.symbol_index.size(), symbol_slot{0, nullptr});
    previous.swap(state.symbol_index);
    for (const symbol_slot &slot : previous)
        if (slot.hash != 0) find_slot(slot.node->name, slot.hash) = slot;
}

// The printed tables are in byte order of the names. The first eight bytes,
// packed big-endian, decide most comparisons without reaching the nodes.
std::vector<const symbol_node *> sorted_symbols() {
    struct keyed {
        std::uint64_t prefix;
        const symbol_node *node;
    };
    std::vector<keyed> keys;
    keys.reserve(state.symbols.size());
    for (const symbol_node &node : state.symbols) {
        std::uint64_t prefix = 0;
        for (std::size_t i = 0; i < 8; ++i)
            prefix = prefix << 8 |
                     (i < node.name.size() ? static_cast<unsigned char>(node.name[i]) : 0u);
        keys.push_back({prefix, &node});
    }
    std::sort(keys.begin(), keys.end(), [](const keyed &a, const keyed &b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return a.node->name < b.node->name; // char_traits<char> compares as unsigned bytes
    });
    std::vector<const symbol_node *> list;
    list.reserve(keys.size());
    for (const keyed &k : keys)
        list.push_back(k.node);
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
    if (2 * state.symbols.size() > state.symbol_index.size()) grow_index();
    std::uint64_t hash = name_hash(node.name);
    find_slot(node.name, hash) = symbol_slot{hash, &node};
    return 1;
}

symbol_node *lookup_symbol(std::string_view name) {
    std::uint64_t hash = name_hash(name);
    symbol_slot &recent = state.recent_symbols[hash % std::size(state.recent_symbols)];
    if (recent.hash == hash && recent.node->name == name) {
        state.found_value = recent.node->value;
        return recent.node;
    }
    if (!state.symbol_index.empty()) {
        const symbol_slot &slot = find_slot(name, hash);
        if (slot.hash != 0) {
            recent = slot;
            state.found_value = slot.node->value;
            return slot.node;
        }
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
    std::vector<symbol_slot>().swap(state.symbol_index);
    std::deque<symbol_node>().swap(state.symbols);
    std::vector<ref_link>().swap(state.refs);
}
