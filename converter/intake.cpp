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
    int high = hex_digit_value(text[i]), low = hex_digit_value(text[i + 1]);
    return high < 0 || low < 0 ? -1 : high << 4 | low;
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
        int digit = hex_digit_value(record[i]);
        if (digit < 0) malformed();
        address = address << 4 | static_cast<std::uint32_t>(digit);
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
    if (address + data_digits / 2 > address_limit) malformed();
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
