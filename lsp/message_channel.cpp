/*
 * Splits a byte stream into messages framed by a Content-Length header, and frames outgoing ones
 * the same way. next looks for the blank line that ends a header, reads the length and then waits
 * for that many bytes, calling fill whenever the buffer runs short. Bytes past the message stay in
 * the buffer for the next call.
 */
#include "message_channel.h"

#include <cctype>

namespace lsp {

namespace {

// A header longer than this without its empty line is not a header.
constexpr std::size_t largest_header = 1 << 16;

// Ignores case but wants equal lengths, so a mere prefix does not match.
bool same_word(const std::string &a, const char *b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

// The Content-Length of a header, or npos when it has none or a bad one.
std::size_t content_length(const std::string &header) {
    std::size_t found = std::string::npos;
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find("\r\n", start);
        if (end == std::string::npos) end = header.size();
        std::string line = header.substr(start, end - start);
        start = end + 2;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos || !same_word(line.substr(0, colon), "content-length"))
            continue;
        std::size_t i = colon + 1;
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i == line.size()) return std::string::npos;
        std::size_t value = 0;
        for (; i < line.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(line[i]))) return std::string::npos;
            value = value * 10 + static_cast<std::size_t>(line[i] - '0');
            // Testing after each digit keeps value from overflowing, however long the number is.
            if (value > message_reader::largest_message) return std::string::npos;
        }
        // The search goes on, so the last of several lengths counts; a bad one ends it at once.
        found = value;
    }
    return found;
}

} // namespace

// Drops the consumed bytes first, which shifts the buffer: offsets found before a call are stale
// after it. False means end of input or a failed read.
bool message_reader::fill() {
    if (pos_ > 0) {
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
    char chunk[1 << 14];
    std::ptrdiff_t n = sys::read_some(in_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

message_reader::outcome message_reader::next(std::string &body) {
    std::size_t header_end;
    while ((header_end = buffer_.find("\r\n\r\n", pos_)) == std::string::npos) {
        if (buffer_.size() - pos_ > largest_header) {
            // No message boundary is known here, so everything buffered is dropped and the next
            // call starts afresh.
            buffer_.clear();
            pos_ = 0;
            return outcome::malformed;
        }
        if (!fill()) return outcome::end;
    }
    std::size_t length = content_length(buffer_.substr(pos_, header_end - pos_));
    // Stepping past the header before judging it keeps a bad one from being read again on the next
    // call.
    pos_ = header_end + 4;
    if (length == std::string::npos) return outcome::malformed;
    while (buffer_.size() - pos_ < length)
        if (!fill()) return outcome::end;
    body = buffer_.substr(pos_, length);
    pos_ += length;
    return outcome::message;
}

// The length counts bytes, not characters: a body of {} is announced as 2.
bool write_message(sys::file_handle out, const std::string &body) {
    std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return sys::write_all(out, framed.data(), framed.size(), sys::empty_write::no_space);
}

} // namespace lsp
