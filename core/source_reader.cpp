// The source reader: each pass reads every source through it, byte for
// byte the same, so both passes see the same lines.
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "assembler.h"
#include "platform.h"

namespace {

constexpr std::uint64_t ones = 0x0101010101010101u;

// True when a byte of w is c: the test for a zero byte on w ^ c.
constexpr std::uint64_t has_byte(std::uint64_t w, unsigned char c) {
    std::uint64_t x = w ^ (ones * c);
    return (x - ones) & ~x & (ones * 0x80);
}

std::uint64_t load_word(const char *from) {
    std::uint64_t w;
    std::memcpy(&w, from, 8);
    return w;
}

// Whether the bytes from..to hold a CR, NUL or 0x1A, the bytes besides the
// line feed that a line read has to look at; eight at a time, the last word
// overlapping the one before it.
bool has_special_byte(const char *from, const char *to) {
    auto special = [](std::uint64_t w) {
        return (has_byte(w, '\r') | has_byte(w, '\0') | has_byte(w, 0x1A)) != 0;
    };
    std::size_t n = static_cast<std::size_t>(to - from);
    if (n < 8) {
        for (; from < to; ++from)
            if (*from == '\r' || *from == '\0' || *from == 0x1A) return true;
        return false;
    }
    for (; n > 8; from += 8, n -= 8)
        if (special(load_word(from))) return true;
    return special(load_word(to - 8));
}

// Refills the buffer once it is used up; false at the end of the file.
bool refill() {
    source_reader &r = state.source;
    long n = read_file(r.fd, r.buf, sizeof r.buf);
    // A source cut short would assemble into a short object.
    if (n < 0) diag_fatal("Error reading source file", errno);
    r.pos = 0;
    r.len = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (n == 0) r.at_end = true;
    return n > 0;
}

} // namespace

bool open_source(const char *name, file_identity &identity) {
    int fd = open_regular_file(name, identity);
    if (fd < 0) return false;
    source_reader &r = state.source;
    r.fd = fd;
    r.pos = r.len = 0;
    r.at_end = false;
    r.line_too_long = false;
    return true;
}

bool identify_source(file_identity &identity) {
    return identify_open_file(state.source.fd, identity);
}

void close_source() {
    if (state.source.fd >= 0) close_file(state.source.fd);
    state.source.fd = -1;
}

// Reads one physical line into src_line without its line feed: at most 511
// characters of it, the rest passed over, and a NUL ends the text. CR bytes
// vanish wherever they stand and 0x1A ends the file. False when the file has
// nothing more.
bool read_source_line() {
    source_reader &r = state.source;
    std::size_t n = 0;
    bool got = false;
    bool text_ended = false; // by a NUL or by a full src_line
    // Characters of the physical line, CR bytes not counted.
    std::size_t length = 0;
    while (!r.at_end && (r.pos < r.len || refill())) {
        const char *p = r.buf + r.pos, *end = r.buf + r.len;
        const char *lf =
            static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char *stop = lf != nullptr ? lf : end;
        // Most lines have no special byte at all, or only the CR of a CR LF.
        const char *text_end = stop > p && stop[-1] == '\r' ? stop - 1 : stop;
        if (has_special_byte(p, text_end)) {
            // One byte at a time, up to the first 0x1A.
            const char *q = p;
            for (; q < text_end; ++q) {
                char c = *q;
                if (c == '\r') continue;
                if (c == 0x1A) {
                    r.at_end = true;
                    break;
                }
                got = true;
                ++length;
                if (c == '\0') text_ended = true;
                if (text_ended) continue;
                state.src_line[n++] = c;
                if (n == src_line_size - 1) text_ended = true;
            }
            if (r.at_end) break;
        } else if (p < text_end) {
            got = true;
            std::size_t size = static_cast<std::size_t>(text_end - p);
            length += size;
            if (!text_ended) {
                std::size_t room = src_line_size - 1 - n;
                std::size_t kept = size < room ? size : room;
                std::memcpy(state.src_line + n, p, kept);
                n += kept;
                if (n == src_line_size - 1) text_ended = true;
            }
        }
        if (lf != nullptr) {
            r.pos = static_cast<std::size_t>(lf + 1 - r.buf);
            got = true;
            break;
        }
        r.pos = r.len;
    }
    r.line_too_long = length > src_line_size - 1;
    state.src_line[n] = '\0';
    state.src_length = n;
    return got;
}
