// The binary image: blocks at their place, holes filled with fill_byte,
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

void fill(std::uint64_t gap) {
    if (state.first_block) {
        state.first_block = 0;
        return;
    }
    while (gap > 0) {
        if (buffer_full() && !flush_image()) {
            int error = errno;
            std::printf("fputc Failed in fill.\n");
            report_system_error("fputc", error);
            throw run_stop{status_failure};
        }
        std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(gap, state.out_buf.size() - state.out_len));
        std::memset(state.out_buf.data() + state.out_len, fill_byte, n);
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
    return true;
}

void complete_image() {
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
    // 64 bits, so that a block ending at the top of the address range
    // still has an end above every address.
    std::uint64_t write_addr = 0;
    for (const block_node *node = first; node; node = node->next) {
        std::uint64_t last_end = write_addr;
        write_addr = node->load_address;
        if (write_addr < last_end) {
            std::printf("\nError:  The current address overlaps the last used address.\n");
            std::printf("\tAddresses must always increment forward!\n\t (Holes are allowed and "
                        "will be filled with '0xFF'.\n");
            std::printf("Current start block at: 0x%08llX  End of last block at: 0x%08llX.\n",
                        static_cast<unsigned long long>(write_addr),
                        static_cast<unsigned long long>(last_end));
            throw run_stop{status_fatal};
        }
        fill(write_addr - last_end);
        write_addr += put_hex(node);
    }
}
