// Reading the S-record file as DOS text and sorting its lines into end
// records (S7, S8, S9), data records and lines to ignore. Lines of any length
// are taken whole.
#include "converter.h"
#include "hex_pairs.h"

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

[[noreturn]] void count_mismatch() {
    std::printf("Error:  count mismatch in line %lu.\n", state.line_number);
    throw run_stop{status_fatal};
}

[[noreturn]] void checksum_mismatch() {
    std::printf("Error:  checksum mismatch in line %lu.\n", state.line_number);
    throw run_stop{status_fatal};
}

// The character at i, or NUL beyond the end, as at the end of a C string.
char char_at(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

// The byte of the two digits at i, -1 when either is no hex digit.
int byte_at(std::string_view text, std::size_t i) {
    unsigned high = hex_nibble(text[i]), low = hex_nibble(text[i + 1]);
    return (high | low) > 0x0F ? -1 : static_cast<int>(high << 4 | low);
}

// 'S', type, two count digits, address, data, two checksum digits.
constexpr std::size_t count_start = 2;
constexpr std::size_t address_start = 4;
constexpr std::size_t checksum_digits = 2;

// The address digits of a record type; 0 for the types that carry no address.
std::size_t address_digits_of(char type) {
    switch (type) {
    case '1':
    case '9': return 4;
    case '2':
    case '8': return 6;
    case '3':
    case '7': return 8;
    default: return 0;
    }
}

// Blanks behind the checksum would otherwise be cut off in its place.
std::string_view without_trailing_blanks(std::string_view line) {
    return line.substr(0, line.find_last_not_of(" \t") + 1);
}

// A record long enough for its fields, its address read; checked records
// also have a count that is a number and says how many bytes follow it.
// Gives the sum of the count and address bytes, for the checksum.
unsigned read_head(std::string_view record, std::size_t address_digits, std::uint32_t &address) {
    if (record.size() < address_start + address_digits + checksum_digits) malformed();
    int count = state.options.check_records ? byte_at(record, count_start) : 0;
    if (count < 0) malformed();
    address = 0;
    for (std::size_t i = address_start; i < address_start + address_digits; ++i) {
        unsigned digit = hex_nibble(record[i]);
        if (digit > 0x0F) malformed();
        address = address << 4 | digit;
    }
    if (state.options.check_records &&
        record.size() - address_start != 2 * static_cast<std::size_t>(count))
        count_mismatch();
    unsigned sum = static_cast<unsigned>(count);
    for (std::size_t i = 0; i < address_digits / 2; ++i)
        sum += address >> (8 * i) & 0xFF;
    return sum;
}

// The checksum is the ones' complement of the low byte of the sum of the
// count, address and data bytes.
void check_checksum(std::string_view record, unsigned sum) {
    int checksum = byte_at(record, record.size() - checksum_digits);
    if (checksum < 0 || ((sum + static_cast<unsigned>(checksum)) & 0xFF) != 0xFF)
        checksum_mismatch();
}

// An S1, S2 or S3 record (or any other line that begins with 'S'): its
// address and its data digits make a node.
void take_data_record() {
    std::string_view record = without_trailing_blanks(state.line);
    std::size_t address_digits = address_digits_of(char_at(record, 1));
    if (address_digits == 0) {
        std::printf("Debug: Unknown or Unsupported S record Format.\n");
        return;
    }
    std::uint32_t address = 0;
    unsigned sum = read_head(record, address_digits, address);
    std::size_t data_digits = record.size() - address_start - address_digits - checksum_digits;
    if (std::uint64_t{address} + data_digits / 2 > address_limit) malformed();
    sum += add_node(address, record.data() + address_start + address_digits, data_digits);
    // Data that is no hex is reported as the image is written; its checksum means nothing.
    if (state.options.check_records && state.tail_p->end == record_end::whole)
        check_checksum(record, sum);
    ++state.unwritten_records;
}

// An S7, S8 or S9 record, checked: its address (and any data) is never used.
void check_end_record() {
    std::string_view record = without_trailing_blanks(state.line);
    std::size_t address_digits = address_digits_of(record[1]);
    std::uint32_t address = 0;
    unsigned sum = read_head(record, address_digits, address);
    for (std::size_t i = address_start + address_digits; i < record.size() - checksum_digits;
         i += 2) {
        int byte = byte_at(record, i);
        if (byte < 0) malformed();
        sum += static_cast<unsigned>(byte);
    }
    check_checksum(record, sum);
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
        // S0 is a header; S5 and S6 count the records, which the image does not need.
        char type = char_at(line, 1);
        if (line.empty() || line[0] != 'S' || type == '0' || type == '5' || type == '6') continue;
        // Each end record, whatever its address size, writes what was read so far.
        if (type == '7' || type == '8' || type == '9') {
            if (state.options.check_records) check_end_record();
            sort_list(&state.head_p);
            write_image(state.head_p);
            state.unwritten_records = 0;
            continue;
        }
        take_data_record();
    }
}
