// The protocol's framing: each message is a header of "Name: value" lines,
// among them Content-Length, an empty line, and that many bytes of JSON.
// Bytes go in and out unchanged, on Windows too.
#pragma once

#include <cstddef>
#include <string>

#include "system.h"

namespace lsp {

class message_reader {
  public:
    explicit message_reader(sys::file_handle in) : in_(in) {}

    enum class outcome {
        message,   // body holds the message's bytes
        malformed, // a header without a usable Content-Length, passed over
        end        // the input has ended (or cannot be read)
    };
    outcome next(std::string &body);

    // No message is larger: a longer Content-Length is malformed.
    static constexpr std::size_t largest_message = std::size_t{1} << 26;

  private:
    bool fill();

    sys::file_handle in_;
    std::string buffer_;
    std::size_t pos_ = 0; // next unread byte of buffer_
};

// One message, header and body, in one write; false when it failed.
bool write_message(sys::file_handle out, const std::string &body);

} // namespace lsp
