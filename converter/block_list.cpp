// The collection of data records: appending, ordering by address, releasing.
#include "converter.h"

#include <cstdio>
#include <cstring>
#include <new>

std::uint32_t address_value(const char *digits) {
    std::uint32_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 4 | static_cast<std::uint32_t>(hex_digit_value(digits[i]));
    return value;
}

void add_node() {
    // One allocation for the node and its text; std::string keeps a NUL
    // behind its characters, so the copy ends with it.
    const std::string &padded = state.padded_text;
    std::size_t text_size = padded.size() - 8 + 1;
    block_node *node = new (::operator new(sizeof(block_node) + text_size)) block_node;
    if (state.head_p) {
        node->prev = state.tail_p;
        state.tail_p->next = node;
    } else {
        state.head_p = node;
    }
    state.tail_p = node;
    node->load_address = address_value(padded.data());
    node->hex_text = reinterpret_cast<char *>(node + 1);
    std::memcpy(node->hex_text, padded.data() + 8, text_size);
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
    while (cur_p->prev) {
        block_node *left = cur_p;
        cur_p = cur_p->prev;
        ::operator delete(left);
    }
    if (cur_p != start_p) std::printf("free_list Warning: cur_p != start_p.\n");
    ::operator delete(cur_p);
    *head = nullptr;
}
