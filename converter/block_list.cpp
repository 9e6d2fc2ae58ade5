// The collection of data records: appending, ordering by address, releasing.
#include "converter.h"
#include "hex_pairs.h"

#include <new>

namespace {

// Room for a node and its bytes, aligned for the next node.
block_node *allocate_node(std::size_t data_size) {
    node_arena &arena = state.arena;
    constexpr std::size_t align = alignof(block_node);
    std::size_t size = (sizeof(block_node) + data_size + align - 1) / align * align;
    if (size > arena.room) {
        std::size_t usual =
            arena.blocks.empty() ? node_arena::first_block_size : node_arena::later_block_size;
        std::size_t block = size > usual ? size : usual;
        arena.blocks.emplace_back(block);
        arena.next = arena.blocks.back().bytes();
        arena.room = block;
    }
    block_node *node = new (arena.next) block_node;
    arena.next += size;
    arena.room -= size;
    return node;
}

} // namespace

// The digits are decoded up to the first pair with a character that is no
// hex digit; the bytes before it are the node's data, and how the digits
// ended is kept for the writer, which reports it in its turn.
unsigned add_node(std::uint32_t address, const char *digits, std::size_t count) {
    block_node *node = allocate_node(count / 2);
    if (state.head_p)
        state.tail_p->next = node;
    else
        state.head_p = node;
    state.tail_p = node;
    node->load_address = address;
    node->line = state.line_number;
    unsigned sum = 0;
    std::size_t pairs = count / 2;
    std::size_t decoded = decode_hex_pairs(digits, pairs, node->data(), sum);
    node->size = static_cast<std::uint32_t>(decoded);
    std::size_t i = 2 * decoded;
    if (decoded < pairs) {
        // The first of the pair that is no digit.
        bool high_bad = hex_nibble(digits[i]) > 0x0F;
        node->end = record_end::not_a_digit;
        node->bad_char = static_cast<unsigned char>(digits[high_bad ? i : i + 1]);
    } else if (i < count) {
        bool bad = hex_nibble(digits[i]) > 0x0F;
        node->end = bad ? record_end::not_a_digit : record_end::odd_digit;
        node->bad_char = static_cast<unsigned char>(digits[i]);
    }
    return sum;
}

namespace {

int compare_address(const block_node *node) {
    std::uint32_t here = node->load_address, next = node->next->load_address;
    if (here > next) return 1;
    return here < next ? -1 : 0;
}

// A stretch of the list in ascending order, its first and last node.
struct run {
    block_node *first = nullptr, *last = nullptr;
};

// Cuts the run at the front of *rest and gives it in ascending order: the
// longest ascending stretch, or a strictly descending one reversed (so that
// equal addresses never change places).
run take_run(block_node **rest) {
    block_node *first = *rest, *last = first;
    if (last->next && compare_address(last) > 0) {
        block_node *reversed = nullptr;
        block_node *node = first;
        do {
            block_node *next = node->next;
            node->next = reversed;
            reversed = node;
            node = next;
        } while (node && reversed->load_address > node->load_address);
        *rest = node;
        return {reversed, first};
    }
    while (last->next && compare_address(last) <= 0)
        last = last->next;
    *rest = last->next;
    last->next = nullptr;
    return {first, last};
}

// Merges two ascending runs; on equal addresses the node of a comes first,
// which keeps equal records in the order they were read. The merged run ends
// where the run left over ends, so it is never walked again.
run merge_runs(run a, run b) {
    if (!b.first) return a;
    block_node *merged = nullptr;
    block_node **link = &merged;
    block_node *from_a = a.first, *from_b = b.first;
    while (from_a && from_b) {
        block_node *&taken = from_b->load_address < from_a->load_address ? from_b : from_a;
        *link = taken;
        link = &taken->next;
        taken = taken->next;
    }
    *link = from_a ? from_a : from_b;
    return {merged, from_a ? a.last : b.last};
}

} // namespace

// A natural merge sort over the next links: a list in ascending or in
// descending order is one run and costs n - 1 comparisons, any other order at
// most n log n. tail_p is the last merge's end.
void sort_list(block_node **head) {
    block_node *list = *head;
    if (!list) return;
    for (;;) {
        block_node *merged = nullptr;
        block_node **link = &merged;
        std::size_t runs = 0;
        run last_merged;
        while (list) {
            run a = take_run(&list);
            run b = list ? take_run(&list) : run{};
            last_merged = merge_runs(a, b);
            *link = last_merged.first;
            link = &last_merged.last->next;
            ++runs;
        }
        list = merged;
        if (runs == 1) {
            *head = list;
            state.tail_p = last_merged.last;
            return;
        }
    }
}

// The nodes go with the arena's blocks.
void free_list(block_node **head) {
    state.arena = node_arena{};
    *head = nullptr;
}
