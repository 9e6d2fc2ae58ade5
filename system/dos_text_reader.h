// Lines of DOS text read from an open file: a line ends at its line feed, CR
// bytes vanish wherever they stand, a NUL ends a line's text (what follows it
// still counts to the line's length) and 0x1A ends the file. A UTF-8
// byte-order mark at the very start of the file, which some editors write,
// is no part of line 1. Each program gives its own limit of what a line
// keeps.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "content_hash.h"
#include "system.h"

namespace sys {

class dos_text_reader {
  public:
    // Every line's text is followed by at least this many readable bytes, so
    // that it may be copied in pieces of this size.
    static constexpr std::size_t slack = 32;
    static constexpr std::size_t buffer_size = 1 << 16;
    static constexpr std::size_t no_limit = std::numeric_limits<std::size_t>::max();

    // A line keeps at most kept_most characters; the rest is passed over.
    explicit dos_text_reader(std::size_t kept_most);

    // Reads file from where it stands on, forgetting any earlier file. The
    // file stays the caller's to close. Every byte read from it, whatever
    // becomes of it, is added to bytes_read when one is given.
    void start(file_handle file, content_hash *bytes_read = nullptr);
    // Reads text held in memory, which must stay until the reader is done
    // with it, as it would read a file of those bytes.
    void start_text(std::string_view text, content_hash *bytes_read = nullptr);

    enum class outcome {
        line,      // text() and cut_short() tell the line
        end,       // the file has nothing more
        read_error // with errno telling why
    };
    outcome next_line();

    // Reads what the lines did not need of the file, after an early end or a
    // 0x1A, so that bytes_read holds all of it; false on a read error, with
    // errno telling why. No line follows.
    bool read_rest();

    // The kept text of the last line, without its line end; valid until the
    // next call.
    std::string_view text() const { return text_; }
    // The last line had more than kept_most characters, CR bytes not counted.
    bool cut_short() const { return cut_short_; }

  private:
    std::ptrdiff_t read_more(char *into, std::size_t room);
    bool refill();
    bool skip_byte_order_mark();
    void find_special_bytes();
    std::size_t find_in_buffer(char c, std::size_t from) const;
    std::size_t next_special_byte(std::size_t from);
    void find_line_end();
    outcome gather_line();
    void keep(const char *text, std::size_t size);

    std::size_t kept_most_;
    file_handle file_ = no_file;
    // The text of start_text not yet taken into buf_; nullptr for a file.
    const char *memory_ = nullptr;
    std::size_t memory_left_ = 0;
    content_hash *bytes_read_ = nullptr;
    std::unique_ptr<char[]> buf_;
    std::size_t pos_ = 0; // next unread byte of buf_
    std::size_t len_ = 0; // bytes of buf_ filled by the last read
    // The line feed that ends the line at pos_, or len_ when buf_ holds none.
    std::size_t line_end_ = 0;
    bool at_end_ = false;       // end of file, 0x1A or a read error seen
    bool at_file_start_ = true; // nothing read yet: a byte-order mark may come
    // Where the next CR, NUL and 0x1A of buf_ stand, len_ when there is none,
    // and the first of them; a place before the one asked about is out of
    // date.
    std::size_t next_cr_ = 0, next_nul_ = 0, next_sub_ = 0, next_special_ = 0;
    // A line that cannot be taken in place in buf_ is gathered here.
    std::vector<char> gathered_;
    std::size_t gathered_len_ = 0;
    std::string_view text_;
    bool cut_short_ = false;
};

} // namespace sys
