// The messages from the client, read on a thread of their own so that the
// server can wait for the next one and for a deadline at once.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "message_channel.h"

namespace lsp {

struct incoming {
    message_reader::outcome what = message_reader::outcome::end;
    std::string body;
};

class input_queue {
  public:
    using clock = std::chrono::steady_clock;

    // Starts reading in from a thread that ends with the input, or with the
    // process: a read that waits for the client never holds up the exit.
    explicit input_queue(sys::file_handle in);

    // The next message, waiting at most until the deadline; false when the
    // deadline came first.
    bool wait(clock::time_point deadline, incoming &message);
    bool wait(incoming &message);

  private:
    struct shared;
    std::shared_ptr<shared> shared_;
};

} // namespace lsp
