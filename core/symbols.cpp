// The symbol table and the cross-reference. An open-addressing hash index
// makes look-ups cost the same in every order of definition; the printed
// tables are sorted byte-wise by name when they are printed.
#include <algorithm>
#include <cstring>
#include <vector>

#include "assembler.h"

namespace {

// A name as the table stores it: at most 15 characters, zero-padded.
struct name_key {
    std::uint64_t word[2];
};

// The name has at most 15 characters.
name_key key_of(std::string_view name) {
    char padded[label_size] = {};
    std::memcpy(padded, name.data(), name.size());
    name_key key;
    std::memcpy(key.word, padded, label_size);
    return key;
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

// The place of the name in the index: where it is, or the free place where
// it would go.
symbol_slot &find_place(const name_key &key, std::uint32_t hash) {
    std::size_t mask = state.symbol_index.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        symbol_slot &slot = state.symbol_index[i];
        if (slot.hash == 0 || (slot.hash == hash && same_name(state.symbols[slot.node], key)))
            return slot;
    }
}

void grow_index() {
    std::vector<symbol_slot> previous(
        state.symbol_index.empty() ? 1024 : 2 * state.symbol_index.size(), symbol_slot{0, 0});
    previous.swap(state.symbol_index);
    std::size_t mask = state.symbol_index.size() - 1;
    for (const symbol_slot &slot : previous) {
        if (slot.hash == 0) continue;
        std::size_t i = slot.hash & mask;
        while (state.symbol_index[i].hash != 0)
            i = (i + 1) & mask;
        state.symbol_index[i] = slot;
    }
}

std::uint32_t new_ref(std::int64_t line) {
    if (state.refs.empty()) state.refs.push_back({0, 0}); // index 0 means "none"
    state.refs.push_back({static_cast<std::uint32_t>(line), 0});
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
    keys.reserve(state.symbols.size());
    for (const symbol_node &node : state.symbols)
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

// What definitions and uses both see of a look-up: the node with its value
// in found_value, or none, found_value 0 and, in pass 2, the error.
symbol_node *found(const symbol_slot *slot) {
    if (slot != nullptr && slot->hash != 0) {
        symbol_node &node = state.symbols[slot->node];
        state.found_value = node.value;
        return &node;
    }
    state.found_value = 0;
    if (state.pass_number == 2) diag_error("symbol Undefined on pass 2");
    return nullptr;
}

} // namespace

int define_symbol(const char *name, std::uint16_t value) {
    if (!is_symbol_start(name[0])) {
        diag_error("Illegal Symbol Name");
        return 0;
    }
    // Growing first keeps the free place found below valid for a new node.
    if (2 * (state.symbols.size() + 1) > state.symbol_index.size()) grow_index();
    name_key key = key_of(name); // labels and predefined names keep at most 15 characters
    std::uint32_t hash = key_hash(key);
    symbol_slot &slot = find_place(key, hash);
    if (symbol_node *node = found(&slot)) {
        if (state.pass_number == 2) {
            if (node->value == value) return 1;
            diag_error("Phasing Error");
            return 0;
        }
        diag_error("Symbol Redefined");
        return 0;
    }
    slot = {hash, static_cast<std::uint32_t>(state.symbols.size())};
    symbol_node &node = state.symbols.emplace_back();
    std::memcpy(node.name, key.word, label_size);
    node.value = value;
    node.refs_head = node.refs_tail = new_ref(state.global_line);
    return 1;
}

symbol_node *lookup_symbol(std::string_view name) {
    // A name longer than any label can never have been defined.
    if (state.symbol_index.empty() || name.size() >= label_size) return found(nullptr);
    name_key key = key_of(name);
    return found(&find_place(key, key_hash(key)));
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
    std::vector<symbol_slot>().swap(state.symbol_index);
    std::vector<ref_link>().swap(state.refs);
}
