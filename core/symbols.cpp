// The symbol table and the cross-reference. The symbols live in an
// open-addressing hash table, so look-ups cost the same in every order of
// definition; the printed tables are sorted byte-wise by name when printed.
#include <algorithm>
#include <cstring>
#include <vector>

#include "assembler.h"

namespace {

// A name as the table stores it: at most 15 characters, zero-padded.
struct name_key {
    std::uint64_t word[2];
};

bool make_key(std::string_view name, name_key &key) {
    if (name.size() >= label_size) return false; // longer than any label
    char padded[label_size] = {};
    std::memcpy(padded, name.data(), name.size());
    std::memcpy(key.word, padded, label_size);
    return true;
}

std::uint32_t key_hash(const name_key &key) {
    std::uint64_t h = key.word[0] * 0x9E3779B97F4A7C15u ^ key.word[1] * 0xC2B2AE3D27D4EB4Fu;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 32;
    std::uint32_t folded = static_cast<std::uint32_t>(h);
    return folded == 0 ? 1 : folded;
}

bool same_name(const symbol_node &node, const name_key &key) {
    std::uint64_t stored[2];
    std::memcpy(stored, node.name, label_size);
    return stored[0] == key.word[0] && stored[1] == key.word[1];
}

// The place of the name: where it is, or the free place where it would go.
symbol_node &find_place(const name_key &key, std::uint32_t hash) {
    std::size_t mask = state.symbols.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        symbol_node &node = state.symbols[i];
        if (node.hash == 0 || (node.hash == hash && same_name(node, key))) return node;
    }
}

void grow_table() {
    std::vector<symbol_node> previous(state.symbols.empty() ? 1024 : 2 * state.symbols.size(),
                                      symbol_node{});
    previous.swap(state.symbols);
    for (const symbol_node &node : previous) {
        if (node.hash == 0) continue;
        name_key key;
        std::memcpy(key.word, node.name, label_size);
        find_place(key, node.hash) = node;
    }
}

std::uint32_t new_ref(std::int32_t line) {
    if (state.refs.empty()) state.refs.push_back({0, 0}); // index 0 means "none"
    state.refs.push_back({line, 0});
    return static_cast<std::uint32_t>(state.refs.size() - 1);
}

std::uint64_t big_endian(const char *bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | static_cast<unsigned char>(bytes[i]);
    return v;
}

// Zero padding makes the byte order of the padded names that of the names.
std::vector<const symbol_node *> sorted_symbols() {
    struct keyed {
        std::uint64_t high, low;
        const symbol_node *node;
    };
    std::vector<keyed> keys;
    keys.reserve(state.symbol_count);
    for (const symbol_node &node : state.symbols)
        if (node.hash != 0)
            keys.push_back({big_endian(node.name), big_endian(node.name + 8), &node});
    std::sort(keys.begin(), keys.end(), [](const keyed &a, const keyed &b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    });
    std::vector<const symbol_node *> list;
    list.reserve(keys.size());
    for (const keyed &k : keys)
        list.push_back(k.node);
    return list;
}

void put_name_and_value(const symbol_node &node) {
    listing.put_padded(node.name, 16);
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
    name_key key;
    if (!make_key(name, key)) return 0;
    if (4 * (state.symbol_count + 1) > 3 * state.symbols.size()) grow_table();
    std::uint32_t hash = key_hash(key);
    symbol_node &node = find_place(key, hash);
    std::memcpy(node.name, key.word, label_size);
    node.hash = hash;
    node.value = value;
    node.refs_head = node.refs_tail = new_ref(state.global_line);
    ++state.symbol_count;
    return 1;
}

symbol_node *lookup_symbol(std::string_view name) {
    name_key key;
    if (state.symbol_count != 0 && make_key(name, key)) {
        std::uint32_t hash = key_hash(key);
        symbol_node *node = &find_place(key, hash);
        if (node->hash != 0) {
            state.found_value = node->value;
            return node;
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
    std::vector<symbol_node>().swap(state.symbols);
    state.symbol_count = 0;
    std::vector<ref_link>().swap(state.refs);
}
