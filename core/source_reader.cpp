// The source reader: each pass reads every source through it, byte for
// byte the same, so both passes see the same lines.
#include <cerrno>
#include <cstring>

#include "assembler.h"
#include "platform.h"

namespace {

// Where c stands in buf from the place from on, len when it does not.
std::size_t find_in_buffer(char c, std::size_t from) {
    const source_reader &r = state.source;
    const void *hit = std::memchr(r.buf + from, c, r.len - from);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char *>(hit) - r.buf)
                          : r.len;
}

// Refills the buffer once it is used up and finds its first CR, NUL and
// 0x1A, each in one sweep; false at the end of the file.
bool refill() {
    source_reader &r = state.source;
    std::ptrdiff_t n = platform::read_some(r.file, r.buf, sizeof r.buf);
    // A source cut short would assemble into a short object.
    if (n < 0) diag_fatal("Error reading source file", errno);
    r.pos = 0;
    r.len = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (n == 0) r.at_end = true;
    r.next_cr = find_in_buffer('\r', 0);
    r.next_nul = find_in_buffer('\0', 0);
    r.next_sub = find_in_buffer(0x1A, 0);
    std::size_t first = r.next_cr < r.next_nul ? r.next_cr : r.next_nul;
    r.next_special = first < r.next_sub ? first : r.next_sub;
    return n > 0;
}

// The first place from pos on that holds a CR, NUL or 0x1A, or len. Only the
// places passed over are looked for again: the CR of each CR LF line, and
// in plain text nothing.
std::size_t next_special_byte() {
    source_reader &r = state.source;
    if (r.next_special >= r.pos) return r.next_special;
    if (r.next_cr < r.pos) r.next_cr = find_in_buffer('\r', r.pos);
    if (r.next_nul < r.pos) r.next_nul = find_in_buffer('\0', r.pos);
    if (r.next_sub < r.pos) r.next_sub = find_in_buffer(0x1A, r.pos);
    std::size_t first = r.next_cr < r.next_nul ? r.next_cr : r.next_nul;
    r.next_special = first < r.next_sub ? first : r.next_sub;
    return r.next_special;
}

} // namespace

bool open_source(const char *name, platform::file_identity &identity) {
    platform::file_handle file = platform::open_for_reading(name, identity);
    if (file == platform::no_file) return false;
    source_reader &r = state.source;
    r.file = file;
    r.pos = r.len = 0;
    r.next_cr = r.next_nul = r.next_sub = r.next_special = 0;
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
// characters of it, the rest passed over, and a NUL ends the text. CR bytes
// vanish wherever they stand and 0x1A ends the file. False when the file has
// nothing more.
bool read_source_line() {
    source_reader &r = state.source;
    // Nearly every line lies whole in the buffer, plain text but for the CR
    // of a CR LF, and fits src_line: it is copied in pieces of 16 bytes
    // (src_line's size is a multiple of 16) where the buffer goes on far
    // enough behind it.
    static_assert(src_line_size % 16 == 0, "src_line takes whole pieces of 16 bytes");
    if (!r.at_end && r.pos < r.len) {
        const char *p = r.buf + r.pos;
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', r.len - r.pos));
        if (lf != nullptr) {
            const char *text_end = lf > p && lf[-1] == '\r' ? lf - 1 : lf;
            std::size_t size = static_cast<std::size_t>(text_end - p);
            if (size < src_line_size && r.buf + next_special_byte() >= text_end) {
                if (static_cast<std::size_t>(r.buf + sizeof r.buf - p) >= size + 16) {
                    for (std::size_t i = 0; i < size; i += 16)
                        std::memcpy(state.src_line + i, p + i, 16);
                } else {
                    std::memcpy(state.src_line, p, size);
                }
                r.pos = static_cast<std::size_t>(lf + 1 - r.buf);
                r.line_too_long = false;
                state.src_line[size] = '\0';
                state.src_length = size;
                return true;
            }
        }
    }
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
        if (r.buf + next_special_byte() < text_end) {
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
