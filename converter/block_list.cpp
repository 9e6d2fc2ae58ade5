// The collection of data records: appending, ordering by address, releasing.
#include "converter.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Every character's value as a hex digit, or 0xFF.
constexpr struct hex_digit_table {
    unsigned char value[256] = {};
    constexpr hex_digit_table() {
        for (int c = 0; c < 256; ++c) {
            int digit = hex_digit_value(static_cast<char>(c));
            value[c] = digit < 0 ? 0xFF : static_cast<unsigned char>(digit);
        }
    }
} hex_digits;

// Room for a node and its bytes, aligned for the next node.
block_node *allocate_node(std::size_t data_size) {
    node_arena &arena = state.arena;
    constexpr std::size_t align = alignof(block_node);
    std::size_t size = (sizeof(block_node) + data_size + align - 1) / align * align;
    if (size > arena.room) {
        std::size_t block = size > node_arena::block_size ? size : node_arena::block_size;
        arena.blocks.emplace_back(new unsigned char[block]);
        arena.next = arena.blocks.back().get();
        arena.room = block;
    }
    block_node *node = new (arena.next) block_node;
    arena.next += size;
    arena.room -= size;
    return node;
}

} // namespace

// The digits are decoded two at a time up to the first character that is no
// hex digit; the bytes before it are the node's data, and how the digits
// ended is kept for the writer, which reports it in its turn.
unsigned add_node(std::uint32_t address, const char *digits, std::size_t count) {
    block_node *node = allocate_node(count / 2);
    if (state.head_p) {
        node->prev = state.tail_p;
        state.tail_p->next = node;
    } else {
        state.head_p = node;
    }
    state.tail_p = node;
    node->load_address = address;
    node->line = state.line_number;
    unsigned char *data = node->data();
    unsigned sum = 0;
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        unsigned char high = hex_digits.value[static_cast<unsigned char>(digits[i])];
        unsigned char low = hex_digits.value[static_cast<unsigned char>(digits[i + 1])];
        if ((high | low) > 0x0F) break;
        unsigned char byte = static_cast<unsigned char>(high << 4 | low);
        *data++ = byte;
        sum += byte;
    }
    node->size = static_cast<std::uint32_t>(data - node->data());
    if (i + 2 <= count) {
        // The first of the pair that is no digit.
        bool high_bad = hex_digits.value[static_cast<unsigned char>(digits[i])] > 0x0F;
        node->end = record_end::not_a_digit;
        node->bad_char = static_cast<unsigned char>(digits[high_bad ? i : i + 1]);
    } else if (i < count) {
        bool bad = hex_digits.value[static_cast<unsigned char>(digits[i])] > 0x0F;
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

// Cuts the run at the front of *rest and gives it in ascending order: the
// longest ascending stretch, or a strictly descending one reversed (so that
// equal addresses never change places).
block_node *take_run(block_node **rest) {
    block_node *run = *rest, *last = run;
    if (last->next && compare_address(last) > 0) {
        block_node *reversed = nullptr;
        block_node *node = run;
        do {
            block_node *next = node->next;
            node->next = reversed;
            reversed = node;
            node = next;
        } while (node && reversed->load_address > node->load_address);
        *rest = node;
        return reversed;
    }
    while (last->next && compare_address(last) <= 0)
        last = last->next;
    *rest = last->next;
    last->next = nullptr;
    return run;
}

// Merges two ascending runs; on equal addresses the node of a comes first,
// which keeps equal records in the order they were read.
block_node *merge_runs(block_node *a, block_node *b) {
    block_node *merged = nullptr;
    block_node **link = &merged;
    while (a && b) {
        block_node *&taken = b->load_address < a->load_address ? b : a;
        *link = taken;
        link = &taken->next;
        taken = taken->next;
    }
    *link = a ? a : b;
    return merged;
}

} // namespace

// A natural merge sort over the next links: a list in ascending or in
// descending order is one run and costs n - 1 comparisons, any other order at
// most n log n. The prev links and tail_p are rebuilt at the end.
void sort_list(block_node **head) {
    block_node *list = *head;
    if (!list) return;
    for (;;) {
        block_node *merged = nullptr;
        block_node **link = &merged;
        std::size_t runs = 0;
        while (list) {
            block_node *a = take_run(&list);
            block_node *b = list ? take_run(&list) : nullptr;
            *link = merge_runs(a, b);
            while (*link)
                link = &(*link)->next;
            ++runs;
        }
        list = merged;
        if (runs == 1) break;
    }
    *head = list;
    block_node *prev = nullptr;
    for (block_node *node = list; node; node = node->next) {
        node->prev = prev;
        prev = node;
    }
    state.tail_p = prev;
}

// The walk along the links guards them; the nodes themselves go with the
// arena's blocks.
void free_list(block_node **head) {
    block_node *start_p = *head;
    if (!start_p) return;
    if (start_p->prev) {
        std::printf("free_list error:  Invalid start_p pp is not null.\n");
        throw run_stop{status_fatal};
    }
    block_node *cur_p = start_p;
    while (cur_p->next)
        cur_p = cur_p->next;
    while (cur_p->prev)
        cur_p = cur_p->prev;
    if (cur_p != start_p) std::printf("free_list Warning: cur_p != start_p.\n");
    state.arena = node_arena{};
    *head = nullptr;
}
