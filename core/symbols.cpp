// The symbol table and the cross-reference. An open-addressing hash index
// makes look-ups cost the same in every order of definition; the printed
// tables are sorted byte-wise by name when they are printed.
#include <cstring>
#include <vector>

#include "assembler.h"

namespace {

// A name as the table stores it: at most 15 characters, zero-padded, read
// as two words; with its hash.
struct name_key {
    std::uint64_t word[2];
    std::uint32_t hash;
};

// Sixteen bytes from all_ones + 16 - n on are n bytes 0xFF and then zeros:
// the mask that keeps the first n bytes of two words, in any byte order.
constexpr unsigned char all_ones[2 * label_size] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

void keep_first(std::uint64_t (&word)[2], const std::uint64_t (&from)[2], std::size_t n) {
    std::uint64_t mask[2];
    std::memcpy(mask, all_ones + label_size - n, label_size);
    word[0] = from[0] & mask[0];
    word[1] = from[1] & mask[1];
}

// The name is length (1 to 15) characters at text, with 16 bytes readable.
// Names of a program often differ only in their last character (loop1,
// loop2, L120, L121, ...) and are used near each other: the hash mixes all
// but the last character and adds twice that one, so such names take every
// other place of a short stretch of the index, and a run through them
// touches few cache lines; the places between keep the probes of other
// names short.
name_key key_of(const char *text, std::size_t length) {
    std::uint64_t bytes[2];
    std::memcpy(bytes, text, label_size);
    name_key key;
    keep_first(key.word, bytes, length);
    std::uint64_t prefix[2];
    keep_first(prefix, bytes, length - 1);
    std::uint64_t h = prefix[0] * 0x9E3779B97F4A7C15u ^ prefix[1] * 0xC2B2AE3D27D4EB4Fu;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 32;
    std::uint32_t folded =
        static_cast<std::uint32_t>(h) + 2u * static_cast<unsigned char>(text[length - 1]);
    key.hash = folded == 0 ? 1 : folded;
    return key;
}

bool same_name(const symbol_node &node, const name_key &key) {
    std::uint64_t stored[2];
    std::memcpy(stored, node.name, label_size);
    return stored[0] == key.word[0] && stored[1] == key.word[1];
}

// The place of the name in the index: where it is, or the free place where
// it would go.
symbol_slot &find_place(const name_key &key) {
    std::size_t mask = state.symbol_index.size() - 1;
    for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
        symbol_slot &slot = state.symbol_index[i];
        if (slot.hash == 0 || (slot.hash == key.hash && same_name(state.symbols[slot.node], key)))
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

void add_ref(std::uint32_t node) {
    if (state.ref_next == state.ref_end) {
        state.ref_blocks.emplace_back(new symbol_ref[ref_block_size]);
        state.ref_next = state.ref_blocks.back().get();
        state.ref_end = state.ref_next + ref_block_size;
    }
    *state.ref_next++ = {node, static_cast<std::uint32_t>(state.global_line)};
}

// Calls f with every cross-reference line, in the order they were added.
template <typename F> void for_each_ref(F f) {
    for (const ref_block &block : state.ref_blocks) {
        const symbol_ref *end = block.get() == state.ref_blocks.back().get()
                                    ? state.ref_next
                                    : block.get() + ref_block_size;
        for (const symbol_ref *ref = block.get(); ref != end; ++ref)
            f(*ref);
    }
}

// A symbol in the sorted order: its name, for the sort, and its number.
struct sorted_entry {
    char name[label_size];
    std::uint32_t node;
};

// The symbols in the byte-wise order of their names (as many entries as
// symbols): zero padding makes that the order of the padded names, which a
// radix sort gives one byte place at a time, from the last to the first;
// places where every name has the same byte (the padding of short names)
// cost no pass. The arrays are left uninitialised: every entry is written.
std::unique_ptr<sorted_entry[]> sorted_symbols() {
    std::size_t n = state.symbols.size();
    std::unique_ptr<sorted_entry[]> order(new sorted_entry[n]);
    std::vector<std::uint32_t> counts(label_size * 256);
    for (std::size_t i = 0; i < n; ++i) {
        const symbol_node &node = state.symbols[i];
        sorted_entry &entry = order[i];
        std::memcpy(entry.name, node.name, sizeof entry.name);
        entry.node = static_cast<std::uint32_t>(i);
        for (std::size_t place = 0; place < label_size; ++place)
            ++counts[place * 256 + static_cast<unsigned char>(node.name[place])];
    }
    if (n < 2) return order;
    std::unique_ptr<sorted_entry[]> spare(new sorted_entry[n]);
    for (std::size_t place = label_size; place-- > 0;) {
        std::uint32_t *count = &counts[place * 256];
        if (count[static_cast<unsigned char>(order[0].name[place])] == n) continue;
        std::uint32_t start = 0;
        for (int byte = 0; byte < 256; ++byte) {
            std::uint32_t here = count[byte];
            count[byte] = start;
            start += here;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const sorted_entry &entry = order[i];
            spare[count[static_cast<unsigned char>(entry.name[place])]++] = entry;
        }
        order.swap(spare);
    }
    return order;
}

// The name's zero padding ends it within its 16 bytes.
void put_name_and_value(const sorted_entry &entry) {
    listing.put_padded(entry.name, 16);
    listing.put(' ');
    listing.put_hex(state.symbols[entry.node].value, 4);
}

// What definitions and uses both see of a look-up: the node, or none and,
// in pass 2, the error.
symbol_node *found(const symbol_slot *slot) {
    if (slot != nullptr && slot->hash != 0) return &state.symbols[slot->node];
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
    // Labels and predefined names keep at most 15 characters; label_text has
    // the 16 readable bytes, a copy gives them to any other name.
    std::size_t length = std::strlen(name);
    char padded[label_size] = {};
    if (name != state.label_text) {
        std::memcpy(padded, name, length);
        name = padded;
    }
    name_key key = key_of(name, length);
    symbol_slot &slot = find_place(key);
    if (symbol_node *node = found(&slot)) {
        if (state.pass_number == 2) {
            if (node->value == value) return 1;
            diag_error("Phasing Error");
            return 0;
        }
        diag_error("Symbol Redefined");
        return 0;
    }
    std::uint32_t number = static_cast<std::uint32_t>(state.symbols.size());
    slot = {key.hash, number};
    symbol_node &node = state.symbols.emplace_back();
    std::memcpy(node.name, key.word, sizeof node.name);
    node.value = value;
    add_ref(number);
    return 1;
}

symbol_node *lookup_symbol(const char *text, std::size_t length) {
    // A name longer than any label can never have been defined.
    if (state.symbol_index.empty() || length == 0 || length >= label_size) return found(nullptr);
    return found(&find_place(key_of(text, length)));
}

symbol_node *find_symbol(const char *text, std::size_t length) {
    if (state.symbol_index.empty() || length == 0 || length >= label_size) return nullptr;
    symbol_slot &slot = find_place(key_of(text, length));
    return slot.hash != 0 ? &state.symbols[slot.node] : nullptr;
}

void add_reference(symbol_node *node) {
    add_ref(static_cast<std::uint32_t>(node - state.symbols.data()));
}

void print_symbols() {
    std::unique_ptr<sorted_entry[]> order = sorted_symbols();
    for (std::size_t i = 0; i < state.symbols.size(); ++i) {
        put_name_and_value(order[i]);
        listing.put('\n');
    }
}

// The lines are grouped by symbol with a counting sort: first[node] becomes
// the place of the symbol's first line in the order of printing, and the
// lines go there in the order they were added.
void print_xref() {
    std::unique_ptr<sorted_entry[]> order = sorted_symbols();
    std::size_t n = state.symbols.size();
    std::vector<std::uint32_t> first(n);
    std::size_t total = 0;
    for_each_ref([&](const symbol_ref &ref) {
        ++first[ref.node];
        ++total;
    });
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t &place = first[order[i].node];
        std::uint32_t count = place;
        place = start;
        start += count;
    }
    std::unique_ptr<std::uint32_t[]> lines(new std::uint32_t[total]); // every one is written
    for_each_ref([&](const symbol_ref &ref) { lines[first[ref.node]++] = ref.line; });
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const sorted_entry &entry = order[i];
        put_name_and_value(entry);
        listing.put(" *");
        // Ten numbers on the first line, eleven on every continuation line.
        int counter = 1;
        for (std::size_t end = first[entry.node]; next != end; ++next) {
            if (counter <= 10) {
                ++counter;
            } else {
                listing.put("\n                       ");
                counter = 1;
            }
            listing.put_dec(lines[next], 4);
            listing.put(' ');
        }
        listing.put('\n');
    }
}

std::vector<std::uint32_t> symbols_by_name() {
    std::unique_ptr<sorted_entry[]> order = sorted_symbols();
    std::vector<std::uint32_t> nodes(state.symbols.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i] = order[i].node;
    return nodes;
}

std::vector<std::vector<std::uint32_t>> symbol_lines() {
    std::vector<std::vector<std::uint32_t>> lines(state.symbols.size());
    for_each_ref([&](const symbol_ref &ref) { lines[ref.node].push_back(ref.line); });
    return lines;
}

void forget_symbol_index() {
    std::vector<symbol_slot>().swap(state.symbol_index);
}

void release_symbols() {
    std::vector<symbol_node>().swap(state.symbols);
    std::vector<symbol_slot>().swap(state.symbol_index);
    std::vector<ref_block>().swap(state.ref_blocks);
    state.ref_next = state.ref_end = nullptr;
}
