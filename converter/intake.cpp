// Reading the S-record file as DOS text and sorting its lines into end
// records (S7, S8, S9), data records and lines to ignore. Lines of any length
// are taken whole.
#include "converter.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint64_t address_limit = std::uint64_t{1} << 32;

// Reads the next line into line, without its line end; false once nothing is
// left.
bool read_line() {
    switch (state.input.next_line()) {
    case sys::dos_text_reader::outcome::line: break;
    case sys::dos_text_reader::outcome::end: return false;
    case sys::dos_text_reader::outcome::read_error:
        // The image of a file read only in part would pass for the whole one.
        std::printf("Unable to read file %s\n", state.srec_name);
        throw run_stop{status_failure};
    }
    state.line = state.input.text();
    return true;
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
    if (address + data_digits / 2 > address_limit) malformed();
    add_node(address, line.data() + address_start + address_digits, data_digits);
    ++state.unwritten_records;
}

} // namespace

bool open_input(const char *name) {
    sys::file_handle file = sys::open_for_reading(name);
    if (file == sys::no_file) return false;
    state.srec_file = file;
    state.srec_name = name;
    state.input.start(file);
    return true;
}

void close_input() {
    if (state.srec_file == sys::no_file) return;
    sys::close_file(state.srec_file);
    state.srec_file = sys::no_file;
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
