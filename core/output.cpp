#include "output.h"

#include <cerrno>

char *format_hex(char *p, std::uint32_t value, int digits, bool upper) {
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        *p++ = set[(value >> shift) & 0xF];
    return p;
}

char *format_dec(char *p, std::int64_t value, int min_digits, int width) {
    // Digits are formed from the right, then copied in one piece.
    char digits[20];
    int n = 0;
    std::uint64_t v =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    int shown = (n > min_digits ? n : min_digits) + (value < 0 ? 1 : 0);
    for (; shown < width; ++shown)
        *p++ = ' ';
    if (value < 0) *p++ = '-';
    for (int zeros = min_digits - n; zeros > 0; --zeros)
        *p++ = '0';
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

void out_stream::attach(platform::file_handle file) {
    file_ = file;
    standard_ = false;
    failed_ = false;
    error_ = 0;
    len_ = 0;
}

void out_stream::attach_standard(platform::file_handle stream) {
    attach(stream);
    standard_ = true;
}

void out_stream::note_failure() {
    if (!failed_) error_ = errno;
    failed_ = true;
}

bool out_stream::flush() {
    if (len_ > 0 && file_ != platform::no_file &&
        !(standard_ ? platform::write_text(file_, buf_, len_)
                    : platform::write_all(file_, buf_, len_)))
        note_failure();
    len_ = 0;
    return !failed_;
}

bool out_stream::close() {
    flush();
    if (file_ != platform::no_file && !standard_ && !platform::close_file(file_)) note_failure();
    file_ = platform::no_file;
    return !failed_;
}

void out_stream::discard() {
    if (file_ != platform::no_file && !standard_) platform::close_file(file_);
    file_ = platform::no_file;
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
    if (n < width) put_blanks(width - n);
}
