// A client of the language server for the tests: it starts the real
// program with --lsp, frames what it sends as the protocol does, and reads
// the program's messages one by one. Every read waits for the program,
// never for a time: a server that stops answering is ended by the harness's
// time limit, and the read then finds the end of its output.
#pragma once

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "harness.h"

namespace lsp_test {

using json = nlohmann::json;

class client {
  public:
    client(const std::string &program, const std::string &cwd);

    // A message as it is, or any bytes at all.
    void send(const json &message);
    void send_bytes(const std::string &bytes);
    void notify(const std::string &method, const json &params);
    // Sends a request and gives its response, whole; the notifications that
    // come before it are kept for next_notification.
    json request(const std::string &method, const json &params);
    // The response to the request of this id.
    json response(const json &id);
    // The next notification of this method, those before it of other methods
    // passed over; null when the output ends first.
    json next_notification(const std::string &method);
    // The next message, null at the end of the output.
    json read_message();

    // Closes the input and waits: the program's exit status.
    int finish();

    // initialize with these parameters and the initialized notification.
    json initialize(json params);

  private:
    harness::process process_;
    std::string buffer_;
    std::deque<json> notifications_;
    int next_id_ = 1;
};

// A file's URI as an editor gives it: "file:///" and the path with '/'.
std::string uri_of(const std::string &path);

} // namespace lsp_test
