/*
 * Plays the editor's side of the language server protocol over the program's two pipes. Outgoing
 * messages are framed and written at once; incoming bytes gather in buffer_, from which
 * read_message cuts one message at a time. Waiting for a response queues the messages with a
 * method that arrive first, and next_notification empties that queue before it reads on.
 */
#include "protocol_client.h"

namespace lsp_test {

namespace {

harness::launch launch_of(const std::string &program, const std::string &cwd) {
    harness::launch how;
    how.exe = program;
    how.args = {"--lsp"};
    how.cwd = cwd;
    how.in_pipe = true;
    how.out_pipe = true;
    how.err_path = cwd + "/.lsp-stderr";
    how.timeout_s = 120;
    return how;
}

} // namespace

client::client(const std::string &program, const std::string &cwd)
    : process_(launch_of(program, cwd)) {}

void client::send_bytes(const std::string &bytes) {
    process_.write_input(bytes);
}

void client::send(const json &message) {
    std::string body = message.dump();
    // The length counts bytes, not characters: an "é" in the body adds two.
    send_bytes("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

void client::notify(const std::string &method, const json &params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

json client::request(const std::string &method, const json &params) {
    int id = next_id_++;
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    return response(id);
}

// Responses with another id are dropped, so await several outstanding requests in the order the
// server answers them.
json client::response(const json &id) {
    for (;;) {
        json message = read_message();
        if (message.is_null()) return message;
        if (!message.contains("method")) {
            if (message.contains("id") && message["id"] == id) return message;
            continue;
        }
        notifications_.push_back(std::move(message));
    }
}

// Whatever is passed over is gone, responses included, so fetch an awaited response first.
json client::next_notification(const std::string &method) {
    while (!notifications_.empty()) {
        json message = std::move(notifications_.front());
        notifications_.pop_front();
        if (message["method"] == method) return message;
    }
    for (;;) {
        json message = read_message();
        if (message.is_null() || message.value("method", "") == method) return message;
    }
}

json client::read_message() {
    for (;;) {
        std::size_t header_end = buffer_.find("\r\n\r\n");
        if (header_end != std::string::npos) {
            const std::string field = "Content-Length: ";
            std::size_t at = buffer_.find(field);
            if (at == std::string::npos || at > header_end) return nullptr;
            std::size_t length = std::stoul(buffer_.substr(at + field.size()));
            // For "Content-Length: 2", header_end is 17, the body starts at 21 and 23 bytes must
            // be there; bytes beyond them stay for the next call.
            if (buffer_.size() >= header_end + 4 + length) {
                json message = json::parse(buffer_.substr(header_end + 4, length));
                buffer_.erase(0, header_end + 4 + length);
                return message;
            }
        }
        std::string more = process_.read_output();
        if (more.empty()) return nullptr;
        buffer_ += more;
    }
}

int client::finish() {
    process_.close_input();
    // Draining keeps a full pipe from blocking the program's exit; this output is discarded.
    while (!process_.read_output().empty()) {
    }
    return process_.wait();
}

json client::initialize(json params) {
    if (!params.contains("capabilities")) params["capabilities"] = json::object();
    json answer = request("initialize", params);
    notify("initialized", json::object());
    return answer;
}

std::string uri_of(const std::string &path) {
    std::string generic = path;
    for (char &c : generic)
        if (c == '\\') c = '/';
    return generic[0] == '/' ? "file://" + generic : "file:///" + generic;
}

} // namespace lsp_test
