// A buffered byte stream on an open file with formatting helpers that need
// no printf: the listing is most of the work, so it is built in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "system.h"

// Formatting in place, for text built straight into a stream's buffer; each
// gives the position after what it wrote.
// value in digits hexadecimal digits ("%0*x", "%0*X").
char *format_hex(char *p, std::uint32_t value, int digits, bool upper = false);
// value in decimal with at least min_digits digits, zero-padded, right-aligned
// in at least width columns ("%0*d", "%*d"); at most 21 + min_digits + width
// characters.
char *format_dec(char *p, std::int64_t value, int min_digits = 1, int width = 0);
// format_dec(p, value, 4) for the line numbers of the tables, of which
// there are many.
inline constexpr std::size_t max_line_number_size = 10;
char *format_line_number(char *p, std::uint32_t value);

class out_stream {
  public:
    static constexpr std::size_t capacity = 1 << 16;

    // A file whose bytes go out as given; it stays its owner's to close.
    void attach(sys::file_handle file);
    // A standard stream: text whose line feeds become the system's line end,
    // never closed here.
    void attach_standard(sys::file_handle stream);
    // Memory: each flush appends the bytes to sink.
    void attach_memory(std::string *sink);
    // Writes what is buffered; false if any write so far has failed.
    bool flush();
    // Forgets the buffer and the file without writing.
    void discard();
    bool failed() const { return failed_; }
    // The system's error number of the first failed write, 0 when none failed.
    int error() const { return error_; }

    void put(char c) {
        if (len_ == capacity) flush();
        buf_[len_++] = c;
    }
    void put(const char *text, std::size_t n);
    // Space for n more bytes (n at most capacity): format them in place at
    // the pointer returned, then commit the number written.
    char *room(std::size_t n) {
        if (capacity - len_ < n) flush();
        return buf_ + len_;
    }
    void commit(std::size_t n) { len_ += n; }
    void put(const char *text) { put(text, std::strlen(text)); }
    void put_dec(std::int64_t value, int min_digits = 1);
    void put_hex(std::uint32_t value, int digits, bool upper = false);
    // Decimal right-aligned in width columns ("%Nd").
    void put_dec_right(std::int64_t value, int width);
    void put_blanks(std::size_t n);
    // Left-aligned text padded with blanks to width ("%-Ns").
    void put_padded(const char *text, std::size_t width);

  private:
    void note_failure();

    sys::file_handle file_ = sys::no_file;
    std::string *memory_ = nullptr;
    bool standard_ = false;
    bool failed_ = false;
    int error_ = 0;
    std::size_t len_ = 0;
    char buf_[capacity];
};
