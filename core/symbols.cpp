// The symbol table and the cross-reference. An open-addressing hash index
// makes look-ups cost the same in every order of definition; the printed
// tables are sorted byte-wise by name when they are printed.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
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

// A name of 16 to 63 characters: its first 15 characters and a 1, so that
// it is equal to no shorter name; its hash mixes every character.
name_key long_key_of(const char *text, std::size_t length) {
    name_key key;
    char first[label_size] = {};
    std::memcpy(first, text, label_size - 1);
    first[label_size - 1] = 1;
    std::memcpy(key.word, first, label_size);
    std::uint64_t h = 0xCBF29CE484222325u;
    for (std::size_t i = 0; i < length; ++i)
        h = (h ^ static_cast<unsigned char>(text[i])) * 0x100000001B3u;
    h ^= h >> 32;
    std::uint32_t folded = static_cast<std::uint32_t>(h);
    key.hash = folded == 0 ? 1 : folded;
    return key;
}

symbol_slot *index_places() {
    return reinterpret_cast<symbol_slot *>(state.symbol_index.bytes());
}

// A name of 1 to 15 characters at text, with 16 bytes readable, as two
// zero-padded words, as a node holds it.
void padded_name(const char *text, std::size_t length, std::uint64_t (&word)[2]) {
    std::uint64_t bytes[2];
    std::memcpy(bytes, text, label_size);
    keep_first(word, bytes, length);
}

bool same_name(const symbol_node &node, const std::uint64_t (&word)[2]) {
    std::uint64_t stored[2];
    std::memcpy(stored, node.name, label_size);
    return stored[0] == word[0] && stored[1] == word[1];
}

// The place of the name in the index: where it is, or the free place where
// it would go.
symbol_slot &find_place(const name_key &key) {
    symbol_slot *places = index_places();
    std::size_t mask = state.symbol_index_size - 1;
    for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
        symbol_slot &slot = places[i];
        if (slot.hash == 0 ||
            (slot.hash == key.hash && same_name(state.symbols[slot.node], key.word)))
            return slot;
    }
}

// find_place for a name longer than 15 characters: the rest of it, tail,
// decides among names whose first 15 agree.
symbol_slot &find_long_place(const name_key &key, std::string_view tail) {
    symbol_slot *places = index_places();
    std::size_t mask = state.symbol_index_size - 1;
    for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
        symbol_slot &slot = places[i];
        if (slot.hash == 0 ||
            (slot.hash == key.hash && same_name(state.symbols[slot.node], key.word) &&
             state.long_name_tails[slot.node] == tail))
            return slot;
    }
}

bool is_long(std::size_t length) {
    return length >= label_size;
}

// The place of a name that may be defined: one of 15 characters or fewer,
// or with "long" on one of 63 or fewer; nullptr for any other.
symbol_slot *place_of(const char *text, std::size_t length) {
    if (state.symbol_index_size == 0 || length == 0) return nullptr;
    if (!is_long(length)) return &find_place(key_of(text, length));
    if (!state.long_names || length >= long_label_size) return nullptr;
    return &find_long_place(long_key_of(text, length),
                            std::string_view(text + label_size - 1, length - (label_size - 1)));
}

// The index keeps room behind its places for up to 2^29 of them (2^28
// symbols), less where the address space is smaller.
const std::size_t most_index_bytes = static_cast<std::size_t>(
    std::min<std::uint64_t>(std::uint64_t{1} << 32, std::numeric_limits<std::size_t>::max() / 4));

// The index grows to twice its places, in its own block where that can
// grow: only the new half's pages are new.
void grow_index() {
    const std::size_t old_size = state.symbol_index_size;
    const std::size_t size = old_size == 0 ? 1024 : 2 * old_size;
    const std::size_t bytes = size * sizeof(symbol_slot);
    if (old_size == 0) {
        state.symbol_index = sys::large_block::growable(bytes, most_index_bytes);
        state.symbol_index_size = size;
        return;
    }
    if (!state.symbol_index.grow(bytes)) {
        sys::large_block larger = sys::large_block::growable(bytes, most_index_bytes);
        std::memcpy(larger.bytes(), state.symbol_index.bytes(), old_size * sizeof(symbol_slot));
        state.symbol_index = std::move(larger);
    }
    state.symbol_index_size = size;
    double_places_in_place(index_places(), old_size);
}

// A signed change as an unsigned number that is small when the change is
// small either way: 0, -1, 1, -2, 2, ... become 0, 1, 2, 3, 4, ...
std::uint64_t zigzag(std::int64_t change) {
    const std::uint64_t sign = change < 0 ? ~std::uint64_t{0} : 0;
    return (static_cast<std::uint64_t>(change) << 1) ^ sign;
}
std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>((v >> 1) ^ (0 - (v & 1)));
}

// The change from one 32-bit number to another, at most 33 bits zigzagged.
std::uint64_t change_between(std::uint32_t from, std::uint32_t to) {
    return zigzag(static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from));
}

// Seven bits a byte, the low ones first; the top bit says another follows.
// A change of at most 33 bits takes at most 5 bytes.
constexpr std::size_t max_varint_size = 5;
std::uint8_t *put_varint(std::uint8_t *p, std::uint64_t v) {
    for (; v >= 0x80; v >>= 7)
        *p++ = static_cast<std::uint8_t>(v | 0x80);
    *p++ = static_cast<std::uint8_t>(v);
    return p;
}
const std::uint8_t *get_varint(const std::uint8_t *p, std::uint64_t &v) {
    // Most changes take a byte.
    if (*p < 0x80) {
        v = *p;
        return p + 1;
    }
    v = 0;
    for (int shift = 0;; shift += 7) {
        std::uint8_t byte = *p++;
        v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return p;
    }
}
std::size_t varint_size(std::uint64_t v) {
    std::size_t n = 1;
    for (; v >= 0x80; v >>= 7)
        ++n;
    return n;
}

void add_ref(std::uint32_t node) {
    if (static_cast<std::size_t>(state.ref_end - state.ref_next) < 2 * max_varint_size) {
        if (!state.ref_blocks.empty())
            state.ref_blocks.back().used =
                static_cast<std::size_t>(state.ref_next - state.ref_blocks.back().bytes.get());
        state.ref_blocks.push_back(
            {std::unique_ptr<std::uint8_t[]>(new std::uint8_t[ref_block_size]), 0});
        state.ref_next = state.ref_blocks.back().bytes.get();
        state.ref_end = state.ref_next + ref_block_size;
    }
    const symbol_ref ref = {node, static_cast<std::uint32_t>(state.global_line)};
    state.ref_next = put_varint(state.ref_next, change_between(state.last_ref.line, ref.line));
    state.ref_next = put_varint(state.ref_next, change_between(state.last_ref.node, ref.node));
    state.last_ref = ref;
}

// Calls f with every cross-reference line, in the order they were added.
template <typename F> void for_each_ref(F f) {
    symbol_ref ref = {0, 0};
    for (const ref_block &block : state.ref_blocks) {
        const std::uint8_t *p = block.bytes.get();
        const std::uint8_t *end =
            &block == &state.ref_blocks.back() ? state.ref_next : p + block.used;
        while (p != end) {
            std::uint64_t line_change, node_change;
            p = get_varint(p, line_change);
            p = get_varint(p, node_change);
            ref.line = static_cast<std::uint32_t>(ref.line + unzigzag(line_change));
            ref.node = static_cast<std::uint32_t>(ref.node + unzigzag(node_change));
            f(ref);
        }
    }
}

// A symbol in the sorted order: the first bytes of its name, for the sort,
// and its number. Most names fit in them; the rest order the few that
// agree there, so the sort's two arrays take 12 bytes a symbol.
constexpr std::size_t sort_prefix_size = 8;
struct sorted_entry {
    char prefix[sort_prefix_size];
    std::uint32_t node;
};

// The byte-wise order of whole names, for entries whose prefixes agree.
bool name_before(const sorted_entry &a, const sorted_entry &b) {
    const symbol_node &x = state.symbols[a.node], &y = state.symbols[b.node];
    int order = std::memcmp(x.name, y.name, label_size);
    // Names longer than 15 characters that agree in their first 15 are put
    // in the order of their whole names.
    if (order != 0 || x.name[label_size - 1] == 0) return order < 0;
    return symbol_name(x) < symbol_name(y);
}

// The symbols in the byte-wise order of their names (as many entries as
// symbols): zero padding makes that the order of the padded names, which a
// radix sort gives for their prefixes one byte place at a time, from the
// last to the first; places where every name has the same byte (the padding
// of short names) cost no pass. The arrays are left uninitialised: every
// entry is written.
// The entries of sorted_symbols, in the memory that holds them.
struct sorted_order {
    sys::large_block memory;
    sorted_entry *entries = nullptr;
    // The other half of memory, which the sort used and no longer needs:
    // room for n entries.
    unsigned char *spare = nullptr;
    const sorted_entry &operator[](std::size_t i) const { return entries[i]; }
};

// Memory for the sort's two arrays of n entries: the index's block once pass
// 2 is over, as its pages are in place already, when it has room for them
// or can grow in place to have it.
sys::large_block sort_memory(std::size_t n) {
    const std::size_t bytes = 2 * n * sizeof(sorted_entry);
    sys::large_block spent = std::move(state.spent_index);
    const bool room = state.spent_index_bytes >= bytes || spent.grow(bytes);
    state.spent_index_bytes = 0;
    if (room) return spent;
    // Released before the new block is taken, so that both are never held.
    spent = sys::large_block();
    return sys::large_block(bytes);
}

sorted_order sorted_symbols() {
    std::size_t n = state.symbols.size();
    sorted_order sorted{sort_memory(n)};
    sorted_entry *order = reinterpret_cast<sorted_entry *>(sorted.memory.bytes());
    sorted_entry *spare = order + n;
    std::vector<std::uint32_t> counts(sort_prefix_size * 256);
    for (std::size_t i = 0; i < n; ++i) {
        const symbol_node &node = state.symbols[i];
        sorted_entry &entry = order[i];
        std::memcpy(entry.prefix, node.name, sizeof entry.prefix);
        entry.node = static_cast<std::uint32_t>(i);
        for (std::size_t place = 0; place < sort_prefix_size; ++place)
            ++counts[place * 256 + static_cast<unsigned char>(node.name[place])];
    }
    for (std::size_t place = sort_prefix_size; n > 1 && place-- > 0;) {
        std::uint32_t *count = &counts[place * 256];
        if (count[static_cast<unsigned char>(order[0].prefix[place])] == n) continue;
        std::uint32_t start = 0;
        for (int byte = 0; byte < 256; ++byte) {
            std::uint32_t here = count[byte];
            count[byte] = start;
            start += here;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const sorted_entry &entry = order[i];
            spare[count[static_cast<unsigned char>(entry.prefix[place])]++] = entry;
        }
        std::swap(order, spare);
    }
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && std::memcmp(order[j].prefix, order[i].prefix, sort_prefix_size) == 0)
            ++j;
        if (j - i > 1) std::sort(order + i, order + j, name_before);
        i = j;
    }
    sorted.entries = order;
    sorted.spare = reinterpret_cast<unsigned char *>(spare);
    return sorted;
}

// Local labels are kept under keys that begin with a digit, which no other
// name does; the printed tables leave them out.
bool is_printed(const sorted_entry &entry) {
    return is_symbol_start(entry.prefix[0]);
}

// The name column: 16 wide, or as wide as the longest printed name and one
// more when a name is longer than 15 characters.
std::size_t name_column(const sorted_order &order, std::size_t n) {
    std::size_t longest = 0;
    if (!state.long_name_tails.empty())
        for (std::size_t i = 0; i < n; ++i)
            if (is_printed(order[i]))
                longest = std::max(longest, symbol_name(state.symbols[order[i].node]).size());
    return longest < label_size ? label_size : longest + 1;
}

void put_name_and_value(const sorted_entry &entry, std::size_t column) {
    const symbol_node &node = state.symbols[entry.node];
    if (node.name[label_size - 1] != 0) {
        listing.put_padded(symbol_name(node).c_str(), column);
    } else if (column == label_size) {
        // The name's zero padding, made blanks, fills the column.
        char *p = listing.room(label_size);
        for (std::size_t i = 0; i < label_size; ++i)
            p[i] = node.name[i] != '\0' ? node.name[i] : ' ';
        listing.commit(label_size);
    } else {
        listing.put_padded(node.name, column);
    }
    listing.put(' ');
    listing.put_hex(node.value, 4);
}

// What definitions and uses both see of a look-up: the node, or none and,
// in pass 2, the error.
symbol_node *node_of_lookup(const symbol_slot *slot) {
    if (slot != nullptr && slot->hash != 0) return &state.symbols[slot->node];
    if (state.pass_number == 2) diag_error("symbol Undefined on pass 2");
    return nullptr;
}

// A recent name's node when pass 1 found the name not defined yet; no
// symbol has that number, as each takes 16 bytes or more of memory.
constexpr std::uint32_t not_yet_defined = 0xFFFFFFFFu;

// The place among the recent names of a name's first 16 bytes.
assembler_state::recent_name &recent_place(const std::uint64_t (&word)[2]) {
    const std::uint64_t mixed = (word[0] ^ (word[1] * 0xC2B2AE3D27D4EB4Fu)) * 0x9E3779B97F4A7C15u;
    return state.recent_names[mixed >> 56];
}

void remember(const symbol_node &node) {
    std::uint64_t word[2];
    std::memcpy(word, node.name, label_size);
    assembler_state::recent_name &recent = recent_place(word);
    recent.word[0] = word[0];
    recent.word[1] = word[1];
    recent.node = static_cast<std::uint32_t>(&node - state.symbols.data());
}

// The node that the definition by a line of the name, length characters
// at text with 16 bytes readable, made in pass 1, when pass 2 makes its
// definitions in the same order; none when that node bears another name, or
// the name has more than 15 characters, and the name is searched for.
// A line uses a name defined a little further on more often than one
// defined far away, so the node some definitions ahead joins the recent
// names: its uses before its definition then find it without the index.
symbol_node *defined_in_turn(const char *text, std::size_t length) {
    constexpr std::size_t remembered_ahead = 8;
    std::size_t number = state.first_line_node + state.definitions_taken++;
    if (number >= state.symbols.size() || is_long(length)) return nullptr;
    symbol_node &node = state.symbols[number];
    std::uint64_t word[2];
    padded_name(text, length, word);
    if (!same_name(node, word)) return nullptr;
    if (number + remembered_ahead < state.symbols.size()) {
        const symbol_node &ahead = state.symbols[number + remembered_ahead];
        // A name longer than 15 characters is never among the recent names.
        if (ahead.name[label_size - 1] == 0) remember(ahead);
    }
    return &node;
}

// A definition in pass 2 finds its symbol, which must keep pass 1's value.
int same_in_pass_2(const symbol_node &node, std::uint16_t value) {
    if (node.value == value) return 1;
    diag_error("Phasing Error");
    return 0;
}

// Definitions before the first line (predefined names, d= words) are made
// in pass 1 alone.
bool by_a_line() {
    return state.line_serial != 0;
}

} // namespace

// The index of old_size places doubled in place, its new half free: each
// entry goes where a search with the larger mask finds it. The entries are
// taken in order from just past a free place, so that no search passes
// over one before its turn: an entry at place p has its home at or before
// p, or in the new half, where only entries already taken stand, and a
// search that runs off the end into the old half meets only entries
// already taken before p, which is free while its entry moves. The entries
// before the first free place belong to a stretch that ran round the old
// end: they are taken aside first and put back last.
void double_places_in_place(symbol_slot *places, std::size_t old_size) {
    const std::size_t mask = 2 * old_size - 1;
    auto put = [&](const symbol_slot &slot) {
        std::size_t i = slot.hash & mask;
        while (places[i].hash != 0)
            i = (i + 1) & mask;
        places[i] = slot;
    };
    std::size_t first_free = 0;
    while (places[first_free].hash != 0)
        ++first_free;
    const std::vector<symbol_slot> round_the_end(places, places + first_free);
    std::fill(places, places + first_free, symbol_slot{});
    for (std::size_t p = first_free + 1; p < old_size; ++p) {
        if (places[p].hash == 0) continue;
        const symbol_slot slot = places[p];
        places[p] = {};
        put(slot);
    }
    for (const symbol_slot &slot : round_the_end)
        put(slot);
}

int define_symbol(const char *name, std::uint16_t value) {
    std::size_t length = std::strlen(name);
    char local_key[label_size];
    if (!is_symbol_start(name[0])) {
        if (!is_local_label(name, length)) {
            diag_error("Illegal Symbol Name");
            return 0;
        }
        length = local_symbol_key(name, length, local_key);
        name = local_key;
    }
    // Labels keep at most 15 characters unless "long" is on, and predefined
    // names and local keys no more; label_text and a local key have the 16
    // readable bytes, a copy gives them to any other name.
    char padded[label_size] = {};
    if (name != state.label_text && name != local_key) {
        std::memcpy(padded, name, length);
        name = padded;
    }
    if (state.pass_number == 2 && by_a_line())
        if (symbol_node *node = defined_in_turn(name, length)) return same_in_pass_2(*node, value);
    // Growing first keeps the free place found below valid for a new node.
    if (2 * (state.symbols.size() + 1) > state.symbol_index_size) grow_index();
    // Names longer than 15 reach here only from labels, with "long" on.
    const bool long_name = is_long(length);
    const std::string_view tail =
        long_name ? std::string_view(name + label_size - 1, length - (label_size - 1))
                  : std::string_view();
    name_key key = long_name ? long_key_of(name, length) : key_of(name, length);
    symbol_slot &slot = long_name ? find_long_place(key, tail) : find_place(key);
    if (symbol_node *node = node_of_lookup(&slot)) {
        if (state.pass_number == 2) return same_in_pass_2(*node, value);
        diag_error("Symbol Redefined");
        return 0;
    }
    std::uint32_t number = static_cast<std::uint32_t>(state.symbols.size());
    slot = {key.hash, number};
    if (by_a_line() && state.first_line_node == no_symbol_number) state.first_line_node = number;
    symbol_node &node = state.symbols.emplace_back();
    std::memcpy(node.name, key.word, sizeof node.name);
    node.value = value;
    if (long_name) state.long_name_tails[number] = std::string(tail);
    add_ref(number);
    if (!long_name) remember(node);
    if (state.host != nullptr) state.host->symbol_defined(number);
    return 1;
}

// A name of 1 to 15 characters is looked for among the recent names first.
// Pass 1 notes there too that a name is not defined yet, as a name used
// before its definition is mostly used again before it; the definition takes
// the same place, so the note holds only while it is true. Pass 2 looks such
// a name up in the index, which finds it or reports it.
symbol_node *lookup_symbol(const char *text, std::size_t length) {
    if (length == 0 || is_long(length)) return node_of_lookup(place_of(text, length));
    std::uint64_t word[2];
    padded_name(text, length, word);
    assembler_state::recent_name &recent = recent_place(word);
    if (recent.word[0] == word[0] && recent.word[1] == word[1]) {
        if (recent.node != not_yet_defined) return &state.symbols[recent.node];
        if (state.pass_number == 1) return nullptr;
    }
    symbol_node *node = node_of_lookup(place_of(text, length));
    if (node == nullptr && state.pass_number != 1) return nullptr;
    recent.word[0] = word[0];
    recent.word[1] = word[1];
    recent.node =
        node != nullptr ? static_cast<std::uint32_t>(node - state.symbols.data()) : not_yet_defined;
    return node;
}

symbol_node *find_symbol(const char *text, std::size_t length) {
    symbol_slot *slot = place_of(text, length);
    return slot != nullptr && slot->hash != 0 ? &state.symbols[slot->node] : nullptr;
}

void add_reference(symbol_node *node) {
    if (state.uses_kept) add_ref(static_cast<std::uint32_t>(node - state.symbols.data()));
}

std::string symbol_name(const symbol_node &node) {
    if (node.name[label_size - 1] == 0) return node.name;
    std::uint32_t number = static_cast<std::uint32_t>(&node - state.symbols.data());
    return std::string(node.name, label_size - 1) + state.long_name_tails[number];
}

void print_symbols() {
    const sorted_order order = sorted_symbols();
    std::size_t n = state.symbols.size();
    std::size_t column = name_column(order, n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_printed(order[i])) continue;
        put_name_and_value(order[i], column);
        listing.put('\n');
    }
}

// A symbol's counts while its lines are grouped: the last of them so far,
// and where they end; as large as a sorted entry, and as aligned at most.
struct symbol_counts {
    std::uint32_t last = 0;
    unsigned char end_bytes[8] = {};
    std::uint64_t end() const {
        std::uint64_t e;
        std::memcpy(&e, end_bytes, sizeof e);
        return e;
    }
    void set_end(std::uint64_t e) { std::memcpy(end_bytes, &e, sizeof e); }
};
static_assert(sizeof(symbol_counts) == sizeof(sorted_entry) &&
                  alignof(symbol_counts) <= alignof(sorted_entry),
              "a symbol's counts fill a spare entry");

// The lines are grouped by symbol with a counting sort: end[node] becomes
// the place of the symbol's first line in the order of printing, and the
// lines go there in the order they were added, each as the change from its
// symbol's line before, and end[node] moves on to the end of its lines.
void print_xref() {
    const sorted_order order = sorted_symbols();
    std::size_t n = state.symbols.size();
    // The counts take the sort's spare entries, one each.
    symbol_counts *counts = reinterpret_cast<symbol_counts *>(order.spare);
    std::fill(counts, counts + n, symbol_counts{});
    for_each_ref([&](const symbol_ref &ref) {
        symbol_counts &c = counts[ref.node];
        c.set_end(c.end() + varint_size(change_between(c.last, ref.line)));
        c.last = ref.line;
    });
    std::uint64_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        symbol_counts &c = counts[order[i].node];
        std::uint64_t size = c.end();
        c.set_end(start);
        c.last = 0;
        start += size;
    }
    if (start > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
    // Every byte is written.
    std::unique_ptr<std::uint8_t[]> lines(new std::uint8_t[static_cast<std::size_t>(start)]);
    for_each_ref([&](const symbol_ref &ref) {
        symbol_counts &c = counts[ref.node];
        std::uint8_t *at = lines.get() + c.end();
        c.set_end(c.end() + static_cast<std::uint64_t>(
                                put_varint(at, change_between(c.last, ref.line)) - at));
        c.last = ref.line;
    });
    std::size_t column = name_column(order, n);
    // Continuation lines begin under the first line's numbers.
    std::string continuation = '\n' + std::string(column + 7, ' ');
    const std::uint8_t *next = lines.get();
    for (std::size_t i = 0; i < n; ++i) {
        const sorted_entry &entry = order[i];
        const std::uint8_t *symbol_end = lines.get() + counts[entry.node].end();
        if (!is_printed(entry)) {
            next = symbol_end;
            continue;
        }
        put_name_and_value(entry, column);
        listing.put(' ');
        listing.put('*');
        // Ten numbers on the first line, eleven on every continuation line,
        // each line's numbers formatted in room taken for all of them.
        std::uint32_t line = 0;
        for (std::size_t most = 10; next != symbol_end; most = 11) {
            if (most == 11) listing.put(continuation.data(), continuation.size());
            char *const row = listing.room(most * (max_line_number_size + 1));
            char *p = row;
            for (std::size_t k = 0; k < most && next != symbol_end; ++k) {
                std::uint64_t change;
                next = get_varint(next, change);
                line = static_cast<std::uint32_t>(line + unzigzag(change));
                p = format_line_number(p, line);
                *p++ = ' ';
            }
            listing.commit(static_cast<std::size_t>(p - row));
        }
        listing.put('\n');
    }
}

std::vector<std::uint32_t> symbols_by_name() {
    const sorted_order order = sorted_symbols();
    std::vector<std::uint32_t> nodes;
    for (std::size_t i = 0; i < state.symbols.size(); ++i)
        if (is_printed(order[i])) nodes.push_back(order[i].node);
    return nodes;
}

std::vector<std::vector<std::uint32_t>> symbol_lines() {
    std::vector<std::vector<std::uint32_t>> lines(state.symbols.size());
    for_each_ref([&](const symbol_ref &ref) { lines[ref.node].push_back(ref.line); });
    return lines;
}

void forget_symbol_index() {
    state.spent_index_bytes = state.symbol_index_size * sizeof(symbol_slot);
    state.spent_index = std::move(state.symbol_index);
    state.symbol_index_size = 0;
}

void release_symbols() {
    std::vector<symbol_node>().swap(state.symbols);
    forget_symbol_index();
    state.spent_index = sys::large_block();
    state.spent_index_bytes = 0;
    std::unordered_map<std::uint32_t, std::string>().swap(state.long_name_tails);
    std::vector<ref_block>().swap(state.ref_blocks);
    state.ref_next = state.ref_end = nullptr;
    state.last_ref = {0, 0};
}
