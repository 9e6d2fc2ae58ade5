// Reading the S-record file as DOS text and sorting its lines into end
// records (S7, S8, S9), data records and lines to ignore.
#include "converter.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned char ctrl_z = 0x1A;
constexpr std::uint64_t address_limit = std::uint64_t{1} << 32;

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
    return true;
}

// Reads the next line into line_buf, without its line feed. Carriage returns
// are dropped wherever they stand, a NUL ends the line's text and Ctrl-Z ends
// the input. False once nothing is left.
bool read_line() {
    std::string &line = state.line_buf;
    line.clear();
    bool text_ended = false;
    bool got_any = false;
    for (;;) {
        if (state.in_pos == state.in_len && !refill()) return got_any;
        got_any = true;
        const unsigned char *buf = state.in_buf.data();
        const unsigned char *p = buf + state.in_pos, *end = buf + state.in_len;
        const void *lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const unsigned char *stop = lf ? static_cast<const unsigned char *>(lf) : end;
        // Plain stretches are copied whole; only CR, NUL and Ctrl-Z need a look.
        while (p < stop) {
            const unsigned char *q = p;
            while (q < stop && *q != '\r' && *q != '\0' && *q != ctrl_z)
                ++q;
            if (!text_ended)
                line.append(reinterpret_cast<const char *>(p), static_cast<std::size_t>(q - p));
            if (q == stop) break;
            if (*q == ctrl_z) {
                state.in_ended = true;
                state.in_pos = state.in_len;
                return true;
            }
            if (*q == '\0') text_ended = true;
            p = q + 1;
        }
        state.in_pos = static_cast<std::size_t>(stop - buf);
        if (lf) {
            ++state.in_pos;
            return true;
        }
    }
}

[[noreturn]] void malformed() {
    std::printf("Error:  malformed S record in line %lu.\n", state.line_number);
    throw run_stop{status_fatal};
}

// An S1, S2 or S3 record (or any other line that begins with 'S'): its
// address goes to padded_text as 8 digits, followed by the data digits.
void take_data_record() {
    std::string &line = state.line_buf;
    // Blanks behind the checksum would otherwise be cut off in its place.
    line.erase(line.find_last_not_of(" \t") + 1);
    std::size_t address_digits;
    switch (line[1]) {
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

    std::string &padded = state.padded_text;
    padded.assign(8 - address_digits, '0');
    padded.append(line, address_start, address_digits + data_digits);
    for (std::size_t i = 0; i < 8; ++i)
        if (hex_digit_value(padded[i]) < 0) malformed();
    if (address_value(padded.data()) + data_digits / 2 > address_limit) malformed();
    padded.push_back('\n');
    add_node();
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
        const std::string &line = state.line_buf;
        // line[1] is the terminating NUL of a one-character line.
        if (line.empty() || line[0] != 'S' || line[1] == '0') continue;
        // Each end record, whatever its address size, writes what was read so far.
        if (line[1] == '7' || line[1] == '8' || line[1] == '9') {
            sort_list(&state.head_p);
            write_image(state.head_p);
            state.unwritten_records = 0;
            continue;
        }
        take_data_record();
    }
}
