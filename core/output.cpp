/*
 * Turns numbers and text into bytes in a fixed buffer and hands them on in blocks to a file, a
 * standard stream or a string. An attach call picks the destination and clears the state; the put
 * functions then fill the buffer, flushing when room runs out, and the numeric ones format
 * straight into it through room and commit. The last bytes need a closing flush, whose result also
 * tells of earlier failed writes.
 */
#include "output.h"

#include <cerrno>

namespace {

// The two digits of every byte, "00" to "ff" and "00" to "FF", and of every
// number below 100: formatting takes two digits at a time.
struct digit_pair_table {
    char lower[512] = {}, upper[512] = {}, decimal[200] = {};
    constexpr digit_pair_table() {
        const char *low = "0123456789abcdef", *up = "0123456789ABCDEF";
        for (int i = 0; i < 256; ++i) {
            lower[2 * i] = low[i >> 4];
            lower[2 * i + 1] = low[i & 15];
            upper[2 * i] = up[i >> 4];
            upper[2 * i + 1] = up[i & 15];
        }
        for (int i = 0; i < 100; ++i) {
            decimal[2 * i] = static_cast<char>('0' + i / 10);
            decimal[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr digit_pair_table digit_pairs{};

} // namespace

char *format_hex(char *p, std::uint32_t value, int digits, bool upper) {
    const char *pairs = upper ? digit_pairs.upper : digit_pairs.lower;
    // An odd count takes one digit first, the second character of a pair: for 0xABC in 3 digits,
    // digits drops to 2, the shift is 8, and 0xA picks the 'a' of "0a"; BC follows as a pair.
    if (digits % 2 != 0) *p++ = pairs[2 * ((value >> (4 * --digits)) & 0xF) + 1];
    for (int shift = 4 * digits - 8; shift >= 0; shift -= 8) {
        std::memcpy(p, pairs + 2 * ((value >> shift) & 0xFF), 2);
        p += 2;
    }
    return p;
}

namespace {

// The digits of v, two at a time, backwards from end; gives where they
// start. The arithmetic is the narrower one when the value allows.
template <typename T> char *put_digits_backwards(char *end, T v) {
    for (; v >= 100; v /= 100) {
        end -= 2;
        std::memcpy(end, digit_pairs.decimal + 2 * (v % 100), 2);
    }
    // A last value below 10 gets one digit, so 105 gives 05 and then 1 without a leading zero, and
    // 0 still gives a digit.
    if (v < 10) {
        *--end = static_cast<char>('0' + v);
        return end;
    }
    end -= 2;
    std::memcpy(end, digit_pairs.decimal + 2 * v, 2);
    return end;
}

} // namespace

char *format_dec(char *p, std::int64_t value, int min_digits, int width) {
    // Negating as unsigned keeps the lowest 64-bit value defined, where -value would overflow.
    std::uint64_t v =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[20];
    char *const end = digits + sizeof digits;
    const char *d = v <= 0xFFFFFFFFu ? put_digits_backwards(end, static_cast<std::uint32_t>(v))
                                     : put_digits_backwards(end, v);
    int n = static_cast<int>(end - d);
    // The sign counts towards width but not min_digits: -7 with min_digits 3 and width 6 makes
    // shown 4, so two blanks, the sign, two zeros and the 7.
    int shown = (n > min_digits ? n : min_digits) + (value < 0 ? 1 : 0);
    for (; shown < width; ++shown)
        *p++ = ' ';
    if (value < 0) *p++ = '-';
    for (int zeros = min_digits - n; zeros > 0; --zeros)
        *p++ = '0';
    for (; d != end; ++d)
        *p++ = *d;
    return p;
}

char *format_line_number(char *p, std::uint32_t value) {
    int digits = 4;
    for (std::uint64_t limit = 10000; digits < 10 && value >= limit; limit *= 10)
        ++digits;
    char *const end = p + digits;
    char *q = end;
    for (; q - p >= 2; value /= 100) {
        q -= 2;
        std::memcpy(q, digit_pairs.decimal + 2 * (value % 100), 2);
    }
    // An odd digit count leaves one place: 12345 stores 45, then 23, and the remaining 1 goes
    // here.
    if (q != p) *p = static_cast<char>('0' + value);
    return end;
}

// Bytes still buffered are dropped, so flush before attaching again.
void out_stream::attach(sys::file_handle file) {
    file_ = file;
    memory_ = nullptr;
    standard_ = false;
    failed_ = false;
    error_ = 0;
    len_ = 0;
}

void out_stream::attach_standard(sys::file_handle stream) {
    attach(stream);
    standard_ = true;
}

void out_stream::attach_memory(std::string *sink) {
    attach(sys::no_file);
    memory_ = sink;
}

void out_stream::note_failure() {
    if (!failed_) error_ = errno;
    failed_ = true;
}

bool out_stream::flush() {
    if (memory_ != nullptr) memory_->append(buf_, len_);
    if (len_ > 0 && file_ != sys::no_file &&
        !(standard_ ? sys::write_text(file_, buf_, len_)
                    : sys::write_all(file_, buf_, len_, sys::empty_write::no_space)))
        note_failure();
    // Emptied even after a failed write, so that put and room can go on; the failure stays in
    // failed_ until the next attach.
    len_ = 0;
    return !failed_;
}

// Later flushes drop their bytes, while failed_ and error_ keep their values.
void out_stream::discard() {
    file_ = sys::no_file;
    memory_ = nullptr;
    len_ = 0;
}

void out_stream::put(const char *text, std::size_t n) {
    while (n > 0) {
        if (len_ == capacity) flush();
        std::size_t room = capacity - len_;
        std::size_t part = n < room ? n : room;
        std::memcpy(buf_ + len_, text, part);
        len_ += part;
        text += part;
        n -= part;
    }
}

void out_stream::put_dec(std::int64_t value, int min_digits) {
    // Reserves the most format_dec can write, since commit checks no bounds.
    char *start = room(static_cast<std::size_t>(21 + min_digits));
    commit(static_cast<std::size_t>(format_dec(start, value, min_digits) - start));
}

void out_stream::put_hex(std::uint32_t value, int digits, bool upper) {
    char *start = room(static_cast<std::size_t>(digits));
    commit(static_cast<std::size_t>(format_hex(start, value, digits, upper) - start));
}

void out_stream::put_dec_right(std::int64_t value, int width) {
    char *start = room(static_cast<std::size_t>(22 + width));
    commit(static_cast<std::size_t>(format_dec(start, value, 1, width) - start));
}

void out_stream::put_blanks(std::size_t n) {
    while (n > 0) {
        if (len_ == capacity) flush();
        std::size_t part = n < capacity - len_ ? n : capacity - len_;
        std::memset(buf_ + len_, ' ', part);
        len_ += part;
        n -= part;
    }
}

void out_stream::put_padded(const char *text, std::size_t width) {
    std::size_t n = std::strlen(text);
    put(text, n);
    // Text longer than width is written whole, not cut.
    if (n < width) put_blanks(width - n);
}
