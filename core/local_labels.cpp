// Local labels: 1$ to 99999$, which name a label of the stretch they stand
// in. Both passes begin the same stretches at the same lines, so a local
// label's key is the same in both.
#include "assembler.h"

namespace {

constexpr std::size_t max_local_digits = 5;

} // namespace

bool is_local_label(const char *text, std::size_t length) {
    if (length < 2 || length > max_local_digits + 1 || text[length - 1] != '$') return false;
    for (std::size_t i = 0; i + 1 < length; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

std::size_t local_symbol_key(const char *text, std::size_t length, char (&key)[label_size]) {
    static_assert(max_local_digits + 1 + 8 < label_size, "a local label's key is a short name");
    std::size_t n = 0;
    for (; n < length; ++n)
        key[n] = text[n];
    char *end = format_hex(key + n, state.stretch, 8);
    n = static_cast<std::size_t>(end - key);
    for (std::size_t i = n; i < label_size; ++i)
        key[i] = '\0';
    return n;
}

void start_named_source_stretch() {
    state.outer_stretches.clear();
    begin_stretch();
}

void begin_stretch() {
    state.stretch = ++state.stretch_count;
}

void enter_stretch_scope() {
    state.outer_stretches.push_back(state.stretch);
    begin_stretch();
}

void leave_stretch_scope() {
    state.stretch = state.outer_stretches.back();
    state.outer_stretches.pop_back();
}
