// Reading the S-record file as DOS text and sorting its lines into end
// records (S7, S8, S9), data records and lines to ignore.
#include "converter.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned char ctrl_z = 0x1A;
constexpr std::uint64_t address_limit = std::uint64_t{1} << 32;

// Where c stands in in_buf from the place from on, in_len when it does not.
std::size_t find_in_buffer(unsigned char c, std::size_t from) {
    const void *hit = std::memchr(state.in_buf.data() + from, c, state.in_len - from);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char *>(hit) -
                                                     state.in_buf.data())
                          : state.in_len;
}

bool refill() {
    if (state.in_ended) return false;
    std::ptrdiff_t n =
        platform::read_some(state.srec_file, state.in_buf.data(), state.in_buf.size());
    // The image of a file read only in part would pass for the whole one.
    if (n < 0) {
        std::printf("Unable to read file %s\n", state.srec_name);
        throw run_stop{status_failure};
    }
    if (n == 0) {
        state.in_ended = true;
        return false;
    }
    state.in_pos = 0;
    state.in_len = static_cast<std::size_t>(n);
    // Each kind of byte that needs a look is found in one sweep of the buffer.
    state.next_cr = find_in_buffer('\r', 0);
    state.next_nul = find_in_buffer('\0', 0);
    state.next_sub = find_in_buffer(ctrl_z, 0);
    return true;
}

// The first place from the place from on that holds a CR, NUL or Ctrl-Z, or
// in_len; only the places passed over are looked for again.
std::size_t next_special_byte(std::size_t from) {
    if (state.next_cr < from) state.next_cr = find_in_buffer('\r', from);
    if (state.next_nul < from) state.next_nul = find_in_buffer('\0', from);
    if (state.next_sub < from) state.next_sub = find_in_buffer(ctrl_z, from);
    std::size_t first = state.next_cr < state.next_nul ? state.next_cr : state.next_nul;
    return first < state.next_sub ? first : state.next_sub;
}

// Reads the next line into line, without its line feed. Carriage returns are
// dropped wherever they stand, a NUL ends the line's text and Ctrl-Z ends the
// input. A line that lies whole in the buffer with no such byte (but the CR
// of a CR LF) is taken in place; any other is gathered in line_buf. False
// once nothing is left.
bool read_line() {
    if (state.in_pos == state.in_len && !refill()) return false;
    {
        const unsigned char *buf = state.in_buf.data();
        const unsigned char *p = buf + state.in_pos, *end = buf + state.in_len;
        const void *lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (lf != nullptr) {
            const unsigned char *stop = static_cast<const unsigned char *>(lf);
            const unsigned char *text_end = stop > p && stop[-1] == '\r' ? stop - 1 : stop;
            if (buf + next_special_byte(state.in_pos) >= text_end) {
                state.line = std::string_view(reinterpret_cast<const char *>(p),
                                              static_cast<std::size_t>(text_end - p));
                state.in_pos = static_cast<std::size_t>(stop + 1 - buf);
                return true;
            }
        }
    }
    std::string &line = state.line_buf;
    line.clear();
    bool text_ended = false;
    bool got_any = false;
    for (;;) {
        if (state.in_pos == state.in_len && !refill()) break;
        got_any = true;
        const unsigned char *buf = state.in_buf.data();
        const unsigned char *p = buf + state.in_pos, *end = buf + state.in_len;
        const void *lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const unsigned char *stop = lf ? static_cast<const unsigned char *>(lf) : end;
        // Plain stretches are copied whole; only CR, NUL and Ctrl-Z need a look.
        while (p < stop) {
            const unsigned char *q = buf + next_special_byte(static_cast<std::size_t>(p - buf));
            if (q > stop) q = stop;
            if (!text_ended)
                line.append(reinterpret_cast<const char *>(p), static_cast<std::size_t>(q - p));
            if (q == stop) break;
            if (*q == ctrl_z) {
                state.in_ended = true;
                state.in_pos = state.in_len;
                state.line = line;
                return true;
            }
            if (*q == '\0') text_ended = true;
            p = q + 1;
        }
        state.in_pos = static_cast<std::size_t>(stop - buf);
        if (lf) {
            ++state.in_pos;
            break;
        }
    }
    state.line = line;
    return got_any;
}

[[noreturn]] void malformed() {
    std::printf("Error:  malformed S record in line %lu.\n", state.line_number);
    throw run_stop{status_fatal};
}

// The character at i, or NUL beyond the end, as at the end of a C string.
char char_at(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

// An S1, S2 or S3 record (or any other line that begins with 'S'): its
// address and its data digits make a node.
void take_data_record() {
    // Blanks behind the checksum would otherwise be cut off in its place.
    std::string_view line = state.line;
    line = line.substr(0, line.find_last_not_of(" \t") + 1);
    std::size_t address_digits;
    switch (char_at(line, 1)) {
    case '1': address_digits = 4; break;
    case '2': address_digits = 6; break;
    case '3': address_digits = 8; break;
    default: std::printf("Debug: Unknown or Unsupported S record Format.\n"); return;
    }
    // 'S', type, two count digits (skipped, never checked), address, data, checksum.
    constexpr std::size_t address_start = 4;
    constexpr std::size_t checksum_digits = 2;
    if (line.size() < address_start + address_digits + checksum_digits) malformed();
    std::size_t data_digits = line.size() - address_start - address_digits - checksum_digits;

    std::uint32_t address = 0;
    for (std::size_t i = address_start; i < address_start + address_digits; ++i) {
        int digit = hex_digit_value(line[i]);
        if (digit < 0) malformed();
        address = address << 4 | static_cast<std::uint32_t>(digit);
    }
    if (std::uint64_t{address} + data_digits / 2 > address_limit) malformed();
    add_node(address, line.data() + address_start + address_digits, data_digits);
    ++state.unwritten_records;
}

} // namespace

bool open_input(const char *name) {
    platform::file_handle file = platform::open_for_reading(name);
    if (file == platform::no_file) return false;
    state.srec_file = file;
    state.srec_name = name;
    state.in_buf.resize(io_buffer_size);
    state.in_pos = state.in_len = 0;
    state.next_cr = state.next_nul = state.next_sub = 0;
    state.in_ended = false;
    return true;
}

void close_input() {
    if (state.srec_file == platform::no_file) return;
    platform::close_file(state.srec_file);
    state.srec_file = platform::no_file;
}

void read_records() {
    state.line_number = 0;
    state.unwritten_records = 0;
    while (read_line()) {
        ++state.line_number;
        std::string_view line = state.line;
        if (line.empty() || line[0] != 'S' || char_at(line, 1) == '0') continue;
        // Each end record, whatever its address size, writes what was read so far.
        char type = char_at(line, 1);
        if (type == '7' || type == '8' || type == '9') {
            sort_list(&state.head_p);
            write_image(state.head_p);
            state.unwritten_records = 0;
            continue;
        }
        take_data_record();
    }
}
