// The DOS-text line reader. Nearly every line lies whole in the buffer, plain
// text but for the CR of a CR LF, and is taken in place; only the others are
// gathered byte stretch by byte stretch.
#include "dos_text_reader.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sys {

namespace {

constexpr char ctrl_z = 0x1A;

// The place of the first line feed of the size bytes at p, or size. Most
// lines are shorter than 32 characters, so one step of 32 bytes finds their
// end without the cost of a call; the buffer's slack lets the step read past
// size.
std::size_t find_line_feed(const char *p, std::size_t size) {
#if defined(__SSE2__)
    static_assert(dos_text_reader::slack >= 32, "a step reads 32 bytes");
    const __m128i line_feed = _mm_set1_epi8('\n');
    for (std::size_t i = 0; i < size; i += 32) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16));
        auto low_hits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, line_feed)));
        auto high_hits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, line_feed)));
        std::uint32_t hits = low_hits | high_hits << 16;
        if (hits != 0) {
            // A line feed past size is a byte of the slack or of an earlier read.
            std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(hits));
            return at < size ? at : size;
        }
    }
    return size;
#else
    const void *hit = std::memchr(p, '\n', size);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char *>(hit) - p) : size;
#endif
}

} // namespace

dos_text_reader::dos_text_reader(std::size_t kept_most)
    : kept_most_(kept_most), buf_(new char[buffer_size + slack]()) {}

void dos_text_reader::start(file_handle file, content_hash *bytes_read) {
    file_ = file;
    memory_ = nullptr;
    memory_left_ = 0;
    bytes_read_ = bytes_read;
    pos_ = len_ = line_end_ = 0;
    next_cr_ = next_nul_ = next_sub_ = next_special_ = 0;
    at_end_ = false;
    at_file_start_ = true;
    text_ = {};
    cut_short_ = false;
}

void dos_text_reader::start_text(std::string_view text, content_hash *bytes_read) {
    start(no_file, bytes_read);
    memory_ = text.data();
    memory_left_ = text.size();
}

// The next bytes of the file or the text, at most room of them, as read_some
// gives them.
std::ptrdiff_t dos_text_reader::read_more(char *into, std::size_t room) {
    if (memory_ == nullptr) return read_some(file_, into, room);
    std::size_t part = memory_left_ < room ? memory_left_ : room;
    std::memcpy(into, memory_, part);
    memory_ += part;
    memory_left_ -= part;
    return static_cast<std::ptrdiff_t>(part);
}

std::size_t dos_text_reader::find_in_buffer(char c, std::size_t from) const {
    const void *hit = std::memchr(buf_.get() + from, c, len_ - from);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char *>(hit) - buf_.get())
                          : len_;
}

// Refills the buffer once it is used up and finds its first CR, NUL and 0x1A,
// each in one sweep; false on a read error.
bool dos_text_reader::refill() {
    if (at_file_start_) return skip_byte_order_mark();
    std::ptrdiff_t n = read_more(buf_.get(), buffer_size);
    if (n < 0) {
        at_end_ = true;
        return false;
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    if (bytes_read_ != nullptr) bytes_read_->add(buf_.get(), len_);
    if (n == 0) at_end_ = true;
    find_special_bytes();
    return true;
}

// The first fill of the buffer, read on until it holds the three bytes of a
// byte-order mark or shows that none is there (a pipe may give fewer).
bool dos_text_reader::skip_byte_order_mark() {
    at_file_start_ = false;
    static constexpr char mark[] = "\xEF\xBB\xBF";
    constexpr std::size_t mark_size = sizeof mark - 1;
    len_ = 0;
    for (;;) {
        std::ptrdiff_t n = read_more(buf_.get() + len_, buffer_size - len_);
        if (n < 0) {
            at_end_ = true;
            return false;
        }
        len_ += static_cast<std::size_t>(n);
        bool may_be_mark = std::memcmp(buf_.get(), mark, len_ < mark_size ? len_ : mark_size) == 0;
        if (n == 0 || len_ >= mark_size || !may_be_mark) break;
    }
    // The mark is part of the file's bytes, so the hash takes it too.
    if (bytes_read_ != nullptr) bytes_read_->add(buf_.get(), len_);
    if (len_ == 0) at_end_ = true;
    pos_ = len_ >= mark_size && std::memcmp(buf_.get(), mark, mark_size) == 0 ? mark_size : 0;
    find_special_bytes();
    return true;
}

void dos_text_reader::find_special_bytes() {
    next_cr_ = find_in_buffer('\r', 0);
    next_nul_ = find_in_buffer('\0', 0);
    next_sub_ = find_in_buffer(ctrl_z, 0);
    std::size_t first = next_cr_ < next_nul_ ? next_cr_ : next_nul_;
    next_special_ = first < next_sub_ ? first : next_sub_;
}

// The first place from the place from on that holds a CR, NUL or 0x1A, or
// len_. Only the places passed over are looked for again: the CR of each CR
// LF line, and in plain text nothing.
std::size_t dos_text_reader::next_special_byte(std::size_t from) {
    if (next_special_ >= from) return next_special_;
    if (next_cr_ < from) next_cr_ = find_in_buffer('\r', from);
    if (next_nul_ < from) next_nul_ = find_in_buffer('\0', from);
    if (next_sub_ < from) next_sub_ = find_in_buffer(ctrl_z, from);
    std::size_t first = next_cr_ < next_nul_ ? next_cr_ : next_nul_;
    next_special_ = first < next_sub_ ? first : next_sub_;
    return next_special_;
}

// The line at pos_ was measured when the last line was taken, so its end is
// known without waiting on a search, and the next line's search overlaps the
// work on this one.
dos_text_reader::outcome dos_text_reader::next_line() {
    if (!at_end_ && line_end_ < len_) {
        const char *buf = buf_.get();
        const char *p = buf + pos_;
        const char *lf = buf + line_end_;
        const char *text_end = lf > p && lf[-1] == '\r' ? lf - 1 : lf;
        std::size_t size = static_cast<std::size_t>(text_end - p);
        if (size <= kept_most_ && buf + next_special_byte(pos_) >= text_end) {
            text_ = std::string_view(p, size);
            cut_short_ = false;
            pos_ = line_end_ + 1;
            find_line_end();
            return outcome::line;
        }
    }
    return gather_line();
}

void dos_text_reader::find_line_end() {
    line_end_ = pos_ + find_line_feed(buf_.get() + pos_, len_ - pos_);
}

bool dos_text_reader::read_rest() {
    at_end_ = true;
    pos_ = len_ = 0;
    for (;;) {
        std::ptrdiff_t n = read_more(buf_.get(), buffer_size);
        if (n < 0) return false;
        if (n == 0) return true;
        if (bytes_read_ != nullptr) bytes_read_->add(buf_.get(), static_cast<std::size_t>(n));
    }
}

// Keeps what room is left of text's size bytes, with slack behind them.
void dos_text_reader::keep(const char *text, std::size_t size) {
    std::size_t room = kept_most_ - gathered_len_;
    std::size_t kept = size < room ? size : room;
    std::size_t needed = gathered_len_ + kept + slack;
    if (needed > gathered_.size())
        gathered_.resize(needed > 2 * gathered_.size() ? needed : 2 * gathered_.size());
    std::memcpy(gathered_.data() + gathered_len_, text, kept);
    gathered_len_ += kept;
}

// A line with a CR, NUL or 0x1A inside it, one that goes on past the buffer
// or one longer than a line keeps.
dos_text_reader::outcome dos_text_reader::gather_line() {
    gathered_len_ = 0;
    bool got = false;
    bool text_ended = false; // by a NUL
    // Characters of the physical line, CR bytes not counted.
    std::size_t length = 0;
    while (!at_end_) {
        if (pos_ == len_) {
            if (!refill()) return outcome::read_error;
            if (at_end_) break;
        }
        const char *buf = buf_.get();
        const char *p = buf + pos_;
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', len_ - pos_));
        const char *stop = lf != nullptr ? lf : buf + len_;
        // Plain stretches are taken whole; only CR, NUL and 0x1A need a look.
        while (p < stop) {
            const char *q = buf + next_special_byte(static_cast<std::size_t>(p - buf));
            if (q > stop) q = stop;
            std::size_t size = static_cast<std::size_t>(q - p);
            if (size > 0) {
                got = true;
                length += size;
                if (!text_ended) keep(p, size);
            }
            if (q == stop) break;
            if (*q == ctrl_z) {
                at_end_ = true;
                break;
            }
            if (*q == '\0') {
                got = true;
                ++length;
                text_ended = true;
            }
            p = q + 1;
        }
        if (at_end_) break;
        if (lf != nullptr) {
            pos_ = static_cast<std::size_t>(lf + 1 - buf);
            got = true;
            break;
        }
        pos_ = len_;
    }
    find_line_end();
    cut_short_ = length > kept_most_;
    text_ = std::string_view(gathered_.data(), gathered_len_);
    return got ? outcome::line : outcome::end;
}

} // namespace sys
