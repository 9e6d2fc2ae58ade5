// The source reader: each pass reads every source through it, byte for
// byte the same, so both passes see the same lines.
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "assembler.h"
#include "platform.h"

namespace {

// Line feed, CR, NUL and 0x1A: the bytes a line read has to look at.
constexpr struct special_bytes {
    bool flag[256] = {};
    constexpr special_bytes() : flag() { flag[0x0A] = flag[0x0D] = flag[0x00] = flag[0x1A] = true; }
    constexpr bool operator[](unsigned char c) const { return flag[c]; }
} special_source_byte;

// Length of the run of plain bytes at from, at most limit. The special bytes
// are all control characters, so eight bytes at a time are first tested for
// any byte below 0x20, and only such words are looked at byte by byte.
std::size_t plain_run(const char *from, std::size_t limit) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    std::size_t i = 0;
    while (i + 8 <= limit) {
        std::uint64_t w;
        std::memcpy(&w, from + i, 8);
        if (((w - ones * 0x20) & ~w & highs) == 0) {
            i += 8;
            continue;
        }
        for (std::size_t end = i + 8; i < end; ++i)
            if (special_source_byte[static_cast<unsigned char>(from[i])]) return i;
    }
    while (i < limit && !special_source_byte[static_cast<unsigned char>(from[i])])
        ++i;
    return i;
}

// Next byte of the source, -1 at the end; CR bytes never come out.
int next_source_byte() {
    source_reader &r = state.source;
    for (;;) {
        if (r.at_end) return -1;
        if (r.pos == r.len) {
            std::ptrdiff_t n = platform::read_some(r.file, r.buf, sizeof r.buf);
            // A source cut short would assemble into a short object.
            if (n < 0) diag_fatal("Error reading source file", errno);
            if (n == 0) {
                r.at_end = true;
                return -1;
            }
            r.pos = 0;
            r.len = static_cast<std::size_t>(n);
        }
        char c = r.buf[r.pos++];
        if (c == '\r') continue;
        if (c == 0x1A) {
            r.at_end = true;
            return -1;
        }
        return static_cast<unsigned char>(c);
    }
}

// Steps past what is left of the physical line, its line feed included;
// gives the number of characters passed.
std::size_t skip_rest_of_line() {
    std::size_t skipped = 0;
    for (int c; (c = next_source_byte()) >= 0 && c != '\n';)
        ++skipped;
    return skipped;
}

} // namespace

bool open_source(const char *name, platform::file_identity &identity) {
    platform::file_handle file = platform::open_for_reading(name, identity);
    if (file == platform::no_file) return false;
    source_reader &r = state.source;
    r.file = file;
    r.pos = r.len = 0;
    r.at_end = false;
    r.line_too_long = false;
    return true;
}

bool identify_source(platform::file_identity &identity) {
    return platform::identify_open_file(state.source.file, identity);
}

void close_source() {
    if (state.source.file != platform::no_file) platform::close_file(state.source.file);
    state.source.file = platform::no_file;
}

// Reads one physical line into src_line without its line feed: at most 511
// characters of it, the rest passed over, and a NUL ends the text. False when
// the file has nothing more.
bool read_source_line() {
    source_reader &r = state.source;
    std::size_t n = 0;
    bool got = false;
    // Characters of the physical line beyond those kept in src_line.
    std::size_t passed_over = 0;
    for (;;) {
        if (n == src_line_size - 1) {
            passed_over = skip_rest_of_line();
            break;
        }
        // Plain characters go straight from the buffer; the bytes that need
        // a decision take the path below, one at a time.
        if (!r.at_end && r.pos < r.len) {
            std::size_t room = src_line_size - 1 - n, avail = r.len - r.pos;
            const char *from = r.buf + r.pos;
            std::size_t i = plain_run(from, room < avail ? room : avail);
            std::memcpy(state.src_line + n, from, i);
            if (i > 0) {
                got = true;
                n += i;
                r.pos += i;
                continue;
            }
        }
        int c = next_source_byte();
        if (c < 0) break;
        got = true;
        if (c == '\n') break;
        if (c == 0) {
            passed_over = 1 + skip_rest_of_line();
            break;
        }
        state.src_line[n++] = static_cast<char>(c);
    }
    r.line_too_long = n + passed_over > src_line_size - 1;
    state.src_line[n] = '\0';
    state.src_length = n;
    return got;
}
