// The server's loop: messages in, answers out, and the diagnostics of a
// changed program published once its document has been left alone for a
// moment, so that a burst of typing costs one assembly.
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>

#include "answers.h"
#include "input_queue.h"
#include "language_server.h"
#include "system.h"

namespace lsp {

namespace {

// The protocol's error codes.
constexpr int parse_error = -32700, invalid_request = -32600, method_not_found = -32601,
              invalid_params = -32602, internal_error = -32603, server_not_initialized = -32002;

// Counted from the latest change, because settle overwrites the time: changes at 0, 100 and 150 ms
// make the program due once, at 350 ms.
constexpr std::chrono::milliseconds settle_time{200};

// A failure of one request, answered with its code.
struct request_error {
    int code;
    std::string message;
};

// Wrong types do not throw here: a value that is no array gives no words, and ["a", 3, "b"] gives
// a and b.
std::vector<std::string> strings_of(const json &list) {
    std::vector<std::string> words;
    if (!list.is_array()) return words;
    for (const json &word : list)
        if (word.is_string()) words.push_back(word.get<std::string>());
    return words;
}

// Notices change the workspace and enter programs in due_, and run publishes those once their time
// has come. Requests are answered at once. initialized_ and shutdown_ decide which messages are
// acted on, and shutdown_ also the exit status.
class server {
  public:
    explicit server(const char *program_name)
        : program_name_(program_name), workspace_(program_name), out_(sys::standard_output()) {}

    // Returns 0 when a shutdown request came before the exit notification or the end of the input,
    // otherwise 1.
    int run() {
        input_queue input(sys::standard_input());
        for (;;) {
            incoming message;
            // next_due reads the first entry of due_, so it may be called only when there is one;
            // with nothing due the wait has no time limit.
            bool got = due_.empty() ? input.wait(message) : input.wait(next_due(), message);
            if (!got) {
                publish_due();
                continue;
            }
            if (message.what == message_reader::outcome::end) return shutdown_ ? 0 : 1;
            if (message.what == message_reader::outcome::malformed) {
                reply_error(nullptr, parse_error, "Malformed header: no Content-Length");
                continue;
            }
            if (handle(message.body)) return shutdown_ ? 0 : 1;
        }
    }

  private:
    input_queue::clock::time_point next_due() const {
        auto earliest = due_.begin()->second;
        for (const auto &entry : due_)
            if (entry.second < earliest) earliest = entry.second;
        return earliest;
    }

    void publish_due() {
        // One reading of the clock serves the whole sweep: a program that falls due while another
        // is being published waits for the next round.
        auto now = input_queue::clock::now();
        for (auto entry = due_.begin(); entry != due_.end();) {
            if (entry->second > now) {
                ++entry;
                continue;
            }
            // The id is a reference into the entry, so the entry is erased only after publishing;
            // erase then gives the next one.
            publish(entry->first);
            entry = due_.erase(entry);
        }
    }

    void publish(const std::string &id) {
        program &p = workspace_.current(id);
        for (json &params : diagnostics_of(workspace_, p))
            send({{"jsonrpc", "2.0"},
                  {"method", "textDocument/publishDiagnostics"},
                  {"params", std::move(params)}});
    }

    void send(const json &message) {
        // Strings with bytes that are not valid UTF-8 get U+FFFD in their place, where the default
        // handler would throw.
        write_message(out_, message.dump(-1, ' ', false, json::error_handler_t::replace));
    }

    void reply(const json &id, json result) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    }

    void reply_error(const json &id, int code, const std::string &message) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
    }

    // One message; true when it was the exit notification.
    bool handle(const std::string &body) {
        // Told not to throw, as this line stands outside the try below: bad JSON gives a discarded
        // value.
        json message = json::parse(body, nullptr, false);
        if (message.is_discarded()) {
            reply_error(nullptr, parse_error, "The message is not JSON");
            return false;
        }
        json id = message.is_object() && message.contains("id") ? message["id"] : json();
        // Kept apart from the id's value, because a null id and a missing one differ: {"id": null}
        // is refused below, while a message with a method and no id is a notification.
        bool has_id = message.is_object() && message.contains("id");
        if (has_id && !id.is_number_integer() && !id.is_string()) {
            reply_error(nullptr, invalid_request, "The id is neither a number nor a string");
            return false;
        }
        if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
            // A response to a request of ours; the server sends none, so any
            // other message without a method is invalid.
            if (!(has_id && (message.contains("result") || message.contains("error"))))
                reply_error(id, invalid_request, "The message has no method");
            return false;
        }
        const std::string method = message["method"].get<std::string>();
        const json params = message.contains("params") ? message["params"] : json::object();
        // Tested ahead of the state checks in answer and notice, so it ends the run before
        // initialize as well as after shutdown.
        if (method == "exit") return true;
        // The std::exception handler has to stay last, since it would also catch what the two
        // before it are for; request_error does not derive from it and needs its own. A failed
        // notification is dropped, having no id to answer.
        try {
            if (has_id) {
                reply(id, answer(method, params));
            } else {
                notice(method, params);
            }
        } catch (const request_error &e) {
            if (has_id) reply_error(id, e.code, e.message);
        } catch (const json::exception &e) {
            if (has_id)
                reply_error(id, invalid_params, std::string("Invalid parameters: ") + e.what());
        } catch (const std::out_of_range &e) {
            if (has_id)
                reply_error(id, invalid_params, std::string("Invalid parameters: ") + e.what());
        } catch (const std::exception &e) {
            if (has_id) reply_error(id, internal_error, e.what());
        }
        return false;
    }

    // The order of the tests matters: initialize must get through while initialized_ is still
    // false, and a repeated one is refused by initialize itself, even after shutdown.
    json answer(const std::string &method, const json &params) {
        if (method == "initialize") return initialize(params);
        if (!initialized_)
            throw request_error{server_not_initialized, "The server is not initialized"};
        if (shutdown_) throw request_error{invalid_request, "The server is shutting down"};
        if (method == "shutdown") {
            // Only the flag changes: the loop runs on, and programs in due_ can still be
            // published, until exit or the end of the input.
            shutdown_ = true;
            return nullptr;
        }
        if (method == "textDocument/definition")
            return definition_of(workspace_, program_for(params), params);
        if (method == "textDocument/references")
            return references_of(workspace_, program_for(params), params);
        if (method == "textDocument/hover")
            return hover_of(workspace_, program_for(params), params);
        if (method == "textDocument/documentSymbol")
            return document_symbols_of(workspace_, program_for(params), params);
        if (method == "textDocument/completion")
            return completion_of(workspace_, program_for(params), params);
        throw request_error{method_not_found, "Unknown method: " + method};
    }

    void notice(const std::string &method, const json &params) {
        if (!initialized_ || shutdown_) return;
        if (method == "textDocument/didOpen") {
            const json &document = params.at("textDocument");
            const std::string uri = document.at("uri").get<std::string>();
            workspace_.open(uri, document.at("text").get<std::string>());
            settle(uri, std::chrono::milliseconds(0));
        } else if (method == "textDocument/didChange") {
            const std::string uri = params.at("textDocument").at("uri").get<std::string>();
            const json &changes = params.at("contentChanges");
            // back() needs at least one change. The last is enough because initialize asks for
            // whole documents, so each change carries the full text.
            if (!changes.is_array() || changes.empty()) return;
            workspace_.open(uri, changes.back().at("text").get<std::string>());
            settle(uri, settle_time);
        } else if (method == "textDocument/didClose") {
            workspace_.close(params.at("textDocument").at("uri").get<std::string>());
        } else if (method == "workspace/didChangeConfiguration") {
            const json &settings = params.at("settings");
            // The settings may come bare or under "asm". contains is asked first because [] on a
            // const object needs the key to exist.
            take_settings(settings.is_object() && settings.contains("asm") ? settings["asm"]
                                                                           : settings);
            // The ids are read after the new settings are in place, and each program then listed
            // becomes due at once, replacing any later time it had.
            for (const std::string &id : workspace_.program_ids())
                due_[id] = input_queue::clock::now();
        }
    }

    // The program's diagnostics go out once the document has rested.
    void settle(const std::string &uri, std::chrono::milliseconds delay) {
        // Keyed by program, so documents of the same program share one entry and the latest edit
        // sets its time.
        due_[workspace_.program_of(uri)] = input_queue::clock::now() + delay;
    }

    // Requests do not wait for settle_time, and due_ is left as it is, so answering one does not
    // cancel diagnostics still owed.
    program &program_for(const json &params) {
        const std::string uri = params.at("textDocument").at("uri").get<std::string>();
        return workspace_.current(workspace_.program_of(uri));
    }

    // Replaces the settings as a whole: null or another non-object clears them, and a missing
    // "programs" or "words" counts as an empty list.
    void take_settings(const json &settings) {
        std::vector<program_setting> programs;
        if (!settings.is_object()) {
            workspace_.set_settings({}, {});
            return;
        }
        if (settings.contains("programs") && settings["programs"].is_array())
            for (const json &entry : settings["programs"]) {
                if (!entry.is_object()) continue;
                program_setting p;
                p.sources = strings_of(entry.value("sources", json::array()));
                p.words = strings_of(entry.value("words", json::array()));
                if (!p.sources.empty()) programs.push_back(std::move(p));
            }
        workspace_.set_settings(programs, strings_of(settings.value("words", json::array())));
    }

    json initialize(const json &params) {
        if (initialized_) throw request_error{invalid_request, "initialize was already received"};
        initialized_ = true;
        // A null or missing rootUri falls through to rootPath; a string wins even when path_of_uri
        // gives "" for it.
        if (params.contains("rootUri") && params["rootUri"].is_string())
            workspace_.set_root(path_of_uri(params["rootUri"].get<std::string>()));
        else if (params.contains("rootPath") && params["rootPath"].is_string())
            workspace_.set_root(params["rootPath"].get<std::string>());
        take_settings(params.value("initializationOptions", json::object()));
        std::string encoding = "utf-16";
        const json *offered = nullptr;
        // contains gives false on a value that is not an object, so each step guards the next
        // against missing keys and wrong types alike.
        if (params.contains("capabilities") && params["capabilities"].contains("general") &&
            params["capabilities"]["general"].contains("positionEncodings"))
            offered = &params["capabilities"]["general"]["positionEncodings"];
        if (offered != nullptr && offered->is_array())
            for (const json &e : *offered)
                if (e == "utf-8") {
                    // The string tells the client the unit of columns and the workspace's setting
                    // records it for the server, so the two must change together. UTF-8 is taken
                    // wherever it stands in the client's list; otherwise the protocol's default,
                    // UTF-16, is announced.
                    encoding = "utf-8";
                    workspace_.encoding = position_encoding::utf8;
                }
        return {{"capabilities",
                 {{"positionEncoding", encoding},
                  {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
                  {"definitionProvider", true},
                  {"referencesProvider", true},
                  {"hoverProvider", true},
                  {"documentSymbolProvider", true},
                  {"completionProvider", json::object()}}},
                {"serverInfo", {{"name", program_name_}, {"version", TOOLS_VERSION}}}};
    }

    const char *program_name_;
    workspace workspace_;
    sys::file_handle out_;
    bool initialized_ = false;
    bool shutdown_ = false;
    // Programs whose diagnostics are owed, by id, with the time to publish them.
    std::map<std::string, input_queue::clock::time_point> due_;
};

} // namespace

} // namespace lsp

int run_language_server(const char *program_name) {
    lsp::server s(program_name);
    return s.run();
}
