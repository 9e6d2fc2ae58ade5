// The binary image: blocks at their place, holes filled with the fill byte,
// written through one buffer so that even a huge hole costs few writes.
#include "converter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Writes the buffered bytes; false with errno set when the file refuses them.
bool flush_image() {
    const unsigned char *bytes = state.out_buf.data();
    bool written = state.sink ? state.sink(bytes, state.out_len)
                              : sys::write_all(state.image_file, bytes, state.out_len,
                                               sys::empty_write::errno_unchanged);
    if (!written) return false;
    state.out_len = 0;
    return true;
}

bool buffer_full() {
    return state.out_len == state.out_buf.size();
}

void put_fill(std::uint64_t gap) {
    state.image_length += gap;
    while (gap > 0) {
        if (buffer_full() && !flush_image()) {
            int error = errno;
            std::printf("fputc Failed in fill.\n");
            report_system_error("fputc", error);
            throw run_stop{status_failure};
        }
        std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(gap, state.out_buf.size() - state.out_len));
        std::memset(state.out_buf.data() + state.out_len, state.options.fill, n);
        state.out_len += n;
        gap -= n;
    }
}

[[noreturn]] void put_hex_failed() {
    std::printf("fputc Failed in put_hex.\n");
    throw run_stop{status_failure};
}

// Copies the node's bytes, decoded from their hex text on intake, into the
// image, then reports how that text ended (an odd digit, a bad character) at
// the place the record takes in the image; gives the number of bytes
// written. The name stays, as the write failure's message names it.
std::uint64_t put_hex(const block_node *node) {
    const unsigned char *bytes = node->data();
    std::size_t left = node->size;
    state.image_length += left;
    while (left > 0) {
        if (buffer_full() && !flush_image()) put_hex_failed();
        std::size_t n = std::min(left, state.out_buf.size() - state.out_len);
        std::memcpy(state.out_buf.data() + state.out_len, bytes, n);
        state.out_len += n;
        bytes += n;
        left -= n;
    }
    switch (node->end) {
    case record_end::whole: break;
    case record_end::odd_digit: std::printf("Warning: end of hex string on odd char.\n"); break;
    case record_end::not_a_digit:
        std::printf("Error:  invalid hex character: 0x%02X in input.\n", node->bad_char);
        throw run_stop{status_fatal};
    }
    return node->size;
}

// A block that the options leave no room for.
[[noreturn]] void misplaced(const char *where, const block_node *node) {
    std::printf("Error:  data %s in line %lu.\n", where, node->line);
    throw run_stop{status_fatal};
}

} // namespace

bool open_image(const std::string &name) {
    // Never in the place of an input of the run, whatever the link, nor of a
    // folder, which the finished image could not replace.
    sys::file_identity there;
    bool folder = false;
    if (sys::identify(name.c_str(), there, folder) &&
        (folder || std::binary_search(state.inputs.begin(), state.inputs.end(), there)))
        return false;
    sys::file_handle file = sys::create_temporary(name, sys::temporary_kind::converter);
    if (file == sys::no_file) return false;
    state.image_file = file;
    state.image_name = name;
    state.out_buf.resize(io_buffer_size);
    state.out_len = 0;
    state.image_length = 0;
    return true;
}

void complete_image() {
    const image_options &options = state.options;
    if (options.has_size) put_fill(options.size - state.image_length);
    bool written = flush_image() && sys::confirm_written(state.image_file);
    if (!written) put_hex_failed();
    // Pending until the run's commit.
    state.image_file = sys::no_file;
}

void abandon_image() {
    if (state.image_file != sys::no_file) sys::remove_temporary(state.image_file);
    state.image_file = sys::no_file;
}

void write_image(block_node *first) {
    const image_options &options = state.options;
    // 64 bits, so that a block ending at the top of the address range
    // still has an end above every address.
    std::uint64_t write_addr = options.base;
    for (const block_node *node = first; node; node = node->next) {
        std::uint64_t last_end = write_addr;
        write_addr = node->load_address;
        if (options.has_base && write_addr < options.base)
            misplaced("below the base address", node);
        if (write_addr < last_end) {
            std::printf("\nError:  The current address overlaps the last used address.\n");
            std::printf("\tAddresses must always increment forward!\n\t (Holes are allowed and "
                        "will be filled with '0x%02X'.\n",
                        options.fill);
            std::printf("Current start block at: 0x%08llX  End of last block at: 0x%08llX.\n",
                        static_cast<unsigned long long>(write_addr),
                        static_cast<unsigned long long>(last_end));
            throw run_stop{status_fatal};
        }
        // The gap in front of the first block of an image without a base is skipped.
        std::uint64_t gap = state.first_block ? 0 : write_addr - last_end;
        state.first_block = 0;
        if (options.has_size && state.image_length + gap + node->size > options.size)
            misplaced("beyond the image size", node);
        put_fill(gap);
        write_addr += put_hex(node);
    }
}
