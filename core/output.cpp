#include "output.h"

#include <cerrno>
#include <unistd.h>

void out_stream::attach(int fd) {
    fd_ = fd;
    failed_ = false;
    len_ = 0;
}

bool out_stream::flush() {
    std::size_t done = 0;
    while (done < len_ && fd_ >= 0) {
        ssize_t n = ::write(fd_, buf_ + done, len_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    len_ = 0;
    return !failed_;
}

bool out_stream::close() {
    bool ok = flush();
    if (fd_ > 2 && ::close(fd_) != 0) ok = false;
    fd_ = -1;
    if (!ok) failed_ = true;
    return ok;
}

void out_stream::discard() {
    if (fd_ > 2) ::close(fd_);
    fd_ = -1;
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
    // Digits are formed from the right, then written in one piece.
    char tmp[48];
    char *end = tmp + sizeof tmp, *p = end;
    bool negative = value < 0;
    std::uint64_t v =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (end - p < min_digits && p > tmp + 1)
        *--p = '0';
    if (negative) *--p = '-';
    put(p, static_cast<std::size_t>(end - p));
}

void out_stream::put_hex(std::uint32_t value, int digits, bool upper) {
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    if (capacity - len_ < 8) flush();
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        buf_[len_++] = set[(value >> shift) & 0xF];
}

void out_stream::put_dec_right(std::int64_t value, int width) {
    int digits = value < 0 ? 2 : 1;
    for (std::int64_t v = value / 10; v != 0; v /= 10)
        ++digits;
    if (digits < width) put_blanks(static_cast<std::size_t>(width - digits));
    put_dec(value);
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
