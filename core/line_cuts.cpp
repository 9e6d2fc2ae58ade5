// Pass 1's cuts of the lines, kept for pass 2 in the order of their lines.
// A cut is 4 bytes a line: a long program's cuts go out to a file private
// to the run, a buffer at a time, so memory stays the same however long the
// program is, and the page cache holds the bytes.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "assembler.h"
#include "system.h"

namespace {

constexpr std::size_t buffer_cuts = sizeof state.cut_buffer / sizeof state.cut_buffer[0];

// The buffer's cuts go to the file, or with a host to memory, and the
// buffer is free again.
void spill_cuts() {
    const std::size_t bytes = state.cut_buffer_len * sizeof state.cut_buffer[0];
    if (state.host != nullptr) {
        state.cut_memory.append(reinterpret_cast<const char *>(state.cut_buffer), bytes);
    } else {
        if (state.cut_handle == sys::no_file) {
            state.cut_handle = sys::create_private_file(state.object_name);
            if (state.cut_handle == sys::no_file) diag_fatal("Can't create temp file", errno);
        }
        if (!sys::write_all(state.cut_handle, state.cut_buffer, bytes, sys::empty_write::no_space))
            diag_fatal("Unable to write to line cut file", errno);
    }
    state.cuts_spilled = true;
    state.cut_buffer_len = 0;
}

// Up to size bytes of the cuts into the buffer, fewer only at the end.
std::size_t read_cuts(std::size_t size) {
    char *into = reinterpret_cast<char *>(state.cut_buffer);
    if (state.host != nullptr) {
        std::size_t n = std::min(size, state.cut_memory.size() - state.cut_memory_pos);
        std::memcpy(into, state.cut_memory.data() + state.cut_memory_pos, n);
        state.cut_memory_pos += n;
        return n;
    }
    std::size_t got = 0;
    while (got < size) {
        std::ptrdiff_t n = sys::read_some(state.cut_handle, into + got, size - got);
        if (n < 0) diag_fatal("Unable to read line cut file", errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

} // namespace

void keep_line_cut(std::uint32_t cut) {
    if (state.cut_buffer_len == buffer_cuts) spill_cuts();
    state.cut_buffer[state.cut_buffer_len++] = cut;
    ++state.cuts_noted;
}

void rewind_line_cuts() {
    state.cut_buffer_first = 0;
    // Cuts that never left the buffer are read where they are.
    if (!state.cuts_spilled) return;
    if (state.cut_buffer_len != 0) spill_cuts();
    if (state.host != nullptr)
        state.cut_memory_pos = 0;
    else if (!sys::rewind_file(state.cut_handle))
        diag_fatal("Unable to read line cut file", errno);
}

bool find_line_cut(std::size_t line, std::uint32_t &cut) {
    if (line >= state.cuts_noted || line < state.cut_buffer_first) return false;
    while (line - state.cut_buffer_first >= state.cut_buffer_len) {
        if (!state.cuts_spilled) return false;
        state.cut_buffer_first += state.cut_buffer_len;
        state.cut_buffer_len = read_cuts(sizeof state.cut_buffer) / sizeof state.cut_buffer[0];
        if (state.cut_buffer_len == 0) return false;
    }
    cut = state.cut_buffer[line - state.cut_buffer_first];
    return true;
}

void forget_line_cuts() {
    if (state.cut_handle != sys::no_file) sys::close_file(state.cut_handle);
    state.cut_handle = sys::no_file;
    std::string().swap(state.cut_memory);
    state.cut_memory_pos = 0;
    state.cuts_noted = 0;
    state.cuts_spilled = false;
    state.cut_buffer_first = state.cut_buffer_len = 0;
}
