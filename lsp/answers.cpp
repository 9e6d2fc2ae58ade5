/*
 * Turns the results of an assembly run into protocol JSON. A request with a position goes through
 * point_of, which finds the file and byte column, and mostly on to symbol_at, which finds the
 * symbol there; range_of takes the way back, from byte spans to the client's units. Lines count
 * from 1 in the program and from 0 in the protocol, and these two functions do that conversion for
 * the rest. diagnostics_of also keeps a record in the program of which files it last sent
 * diagnostics for, so its calls depend on one another.
 */
#include "answers.h"

#include <algorithm>
#include <cstdio>

#include "assembler.h"

namespace lsp {

namespace {

// The protocol's severities and kinds.
constexpr int severity_error = 1, severity_warning = 2, severity_information = 3;
constexpr int symbol_function = 12, symbol_variable = 13, symbol_constant = 14;
constexpr int completion_function = 3, completion_variable = 6, completion_keyword = 14,
              completion_constant = 21;

// The words OPT takes.
const char *const opt_words[] = {"l", "nol", "c", "noc", "contc", "s", "cre"};

// Here digits is a minimum width, not a limit: 10 with 4 digits gives 000A, while 300 with 2 gives
// 12C. The buffer has room for seven digits and the terminator.
std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

json position_json(std::int64_t line, std::size_t character) {
    return {{"line", line}, {"character", character}};
}

// The range of a span of bytes of a file's line, in the client's units.
json range_of(workspace &w, const program &p, int file, std::int64_t line, byte_span span) {
    std::string text = w.line_text(p, file, line);
    std::int64_t zero_based = line > 0 ? line - 1 : 0;
    return {{"start", position_json(zero_based, unit_column(text, span.begin, w.encoding))},
            {"end", position_json(zero_based, unit_column(text, span.end, w.encoding))}};
}

json location_of(workspace &w, const program &p, const place &where, byte_span span) {
    return {{"uri", w.uri_of(p, where.file)},
            {"range", range_of(w, p, where.file, where.line, span)}};
}

// The file, line and byte column a request points at; false when the
// document is none of the program's files.
struct pointed {
    int file = -1;
    std::int64_t line = 0;
    std::size_t column = 0;
    std::string text;
};

// Fills at step by step, so after a false return it may be partly set and must not be used. A
// missing or mistyped parameter throws from the JSON library instead of returning false.
bool point_of(workspace &w, const program &p, const json &params, pointed &at) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const json &position = params.at("position");
    std::int64_t line = position.at("line").get<std::int64_t>();
    std::size_t character = position.at("character").get<std::size_t>();
    std::string path = path_of_uri(uri);
    // A URI that gives no path is looked up by its own text.
    at.file = p.file_of_key(file_key(path.empty() ? uri : path));
    if (at.file < 0 || line < 0) return false;
    at.line = line + 1;
    at.text = w.line_text(p, at.file, at.line);
    at.column = byte_column(at.text, character, w.encoding);
    return true;
}

// The end counts as inside, so a cursor just behind the last character still finds the word: a
// span from 4 to 9 covers columns 4 to 9. An empty span covers nothing.
bool covers(byte_span span, std::size_t column) {
    return span.begin <= column && column <= span.end && span.end > span.begin;
}

// The symbol whose use or definition the request points at, or -1.
std::int64_t symbol_at(const program &p, const pointed &at) {
    // Uses are searched before definitions, and the first match wins. The result is an index into
    // p.results.symbols, the same number that symbol_use carries.
    for (const symbol_use &use : p.results.uses)
        if (use.where.file == at.file && use.where.line == at.line && covers(use.span, at.column))
            return static_cast<std::int64_t>(use.symbol);
    for (std::size_t i = 0; i < p.results.symbols.size(); ++i) {
        const found_symbol &s = p.results.symbols[i];
        if (s.defined.file == at.file && s.defined.line == at.line && covers(s.span, at.column))
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

std::string bytes_text(const std::vector<std::uint8_t> &bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += hex(b, 2);
    }
    return text;
}

std::string file_name(const program &p, int file) {
    const std::string &name = p.results.files.at(static_cast<std::size_t>(file));
    return name.substr(sys::folder_length(name));
}

std::string symbol_hover(const program &p, const found_symbol &s) {
    std::string text =
        "**" + s.name + "** = $" + hex(s.value, 4) + " (" + std::to_string(s.value) + ")\n\n";
    if (s.defined.file < 0) {
        text += s.defined.line == 0 && s.kind != symbol_kind::predefined
                    ? "Defined on the command line."
                    : "Predefined by the assembler.";
        return text;
    }
    text +=
        "Defined in " + file_name(p, s.defined.file) + ", line " + std::to_string(s.defined.line);
    if (const found_line *line = p.line_at(s.defined.file, s.defined.line))
        text += ":\n\n```\n" + line->text + "\n```";
    return text;
}

// The text stays empty for a line with no addressing form, no bytes and no forced long form;
// hover_of then answers null, so that the client shows nothing.
std::string line_hover(const program &p, const found_line &line) {
    std::string text;
    if (!line.form.empty()) text = "**" + line.mnemonic + "**, " + line.form + " addressing\n\n";
    // Bytes without a form are enough for an address, so a line that only stores data still gets
    // one.
    if (!line.bytes.empty() || !line.form.empty()) {
        text += "Address $" + hex(line.address, 4);
        if (!line.bytes.empty()) text += ", bytes `" + bytes_text(line.bytes) + "`";
        if (line.cycles > 0) text += ", " + std::to_string(line.cycles) + " cycles";
        text += "\n";
    }
    if (line.forced_long) {
        std::string names;
        for (std::uint32_t symbol : line.forward_ref) {
            const found_symbol &s = p.results.symbols.at(symbol);
            if (!names.empty()) names += ", ";
            names += "`" + s.name + "`";
            if (s.defined.file >= 0) names += " (line " + std::to_string(s.defined.line) + ")";
        }
        // The value shown is the last byte assembled for the line: bytes 01 00 40 give $40. With
        // fewer than two bytes it shows 00.
        text += "\nThe long form: " + names +
                " is defined after this line, so pass 1 had to leave room for any value; "
                "$" +
                hex(line.bytes.size() >= 2 ? line.bytes[line.bytes.size() - 1] : 0, 2) +
                " would have fit the shorter form.\n";
    }
    return text;
}

json completion_item(const std::string &label, int kind, const std::string &detail) {
    json item = {{"label", label}, {"kind", kind}};
    if (!detail.empty()) item["detail"] = detail;
    return item;
}

} // namespace

std::vector<json> diagnostics_of(workspace &w, program &p) {
    // The program's files in the order they were opened, then those that
    // are none of them any more.
    std::vector<std::string> order;
    // The map gathers each file's list, while order keeps the sequence in which files were first
    // added, which the map's sorting by URI would lose.
    std::map<std::string, json> by_uri;
    auto add_file = [&](const std::string &uri) {
        // Only the first mention of a URI enters order, so a file that was published before and is
        // still in the program is sent once.
        if (by_uri.emplace(uri, json::array()).second) order.push_back(uri);
    };
    for (std::size_t i = 0; i < p.results.files.size(); ++i)
        add_file(w.uri_of(p, static_cast<int>(i)));
    // A file left over from the last answer gets an empty list here, which makes the client clear
    // its old marks. This must run before p.published is emptied below.
    for (const std::string &uri : p.published)
        add_file(uri);
    for (const found_diagnostic &d : p.results.diagnostics) {
        if (d.where.file < 0) continue;
        int severity = d.kind == diagnostic_kind::error     ? severity_error
                       : d.kind == diagnostic_kind::warning ? severity_warning
                                                            : severity_information;
        by_uri[w.uri_of(p, d.where.file)].push_back(
            {{"range", range_of(w, p, d.where.file, d.where.line, d.span)},
             {"severity", severity},
             {"source", state.program_name},
             {"message", d.message}});
    }
    // What the run says about no line stands at the top of its first source.
    if (!p.results.run_messages.empty()) {
        // A run that opened no file at all still needs a place for its messages, so the first
        // source asked for stands in.
        std::string first =
            p.results.files.empty() ? uri_of_path(p.sources.front()) : w.uri_of(p, 0);
        add_file(first);
        for (const std::string &message : p.results.run_messages)
            by_uri[first].push_back(
                {{"range", {{"start", position_json(0, 0)}, {"end", position_json(0, 0)}}},
                 {"severity", severity_error},
                 {"source", state.program_name},
                 {"message", message}});
    }
    std::vector<json> published;
    p.published.clear();
    for (const std::string &uri : order) {
        json &list = by_uri[uri];
        // Only files with diagnostics are remembered. A file that leaves the program after showing
        // an error is thus sent once more with an empty list, and is left out of the answer after
        // that.
        if (!list.empty()) p.published.insert(uri);
        published.push_back({{"uri", uri}, {"diagnostics", list}});
    }
    return published;
}

// Null answers all three failures: a document outside the program, no symbol at the position, and
// a symbol that no source line defines.
json definition_of(workspace &w, program &p, const json &params) {
    pointed at;
    if (!point_of(w, p, params, at)) return nullptr;
    std::int64_t symbol = symbol_at(p, at);
    if (symbol < 0) return nullptr;
    const found_symbol &s = p.results.symbols[static_cast<std::size_t>(symbol)];
    if (s.defined.file < 0) return nullptr;
    return location_of(w, p, s.defined, s.span);
}

// An unknown document gives null, but a position without a symbol gives an empty list.
json references_of(workspace &w, program &p, const json &params) {
    pointed at;
    if (!point_of(w, p, params, at)) return nullptr;
    std::int64_t symbol = symbol_at(p, at);
    if (symbol < 0) return json::array();
    json found = json::array();
    const found_symbol &s = p.results.symbols[static_cast<std::size_t>(symbol)];
    // The declaration is left out unless the client asks for it, and a symbol without a source
    // line has none to add.
    bool declaration =
        params.contains("context") && params["context"].value("includeDeclaration", false);
    if (declaration && s.defined.file >= 0) found.push_back(location_of(w, p, s.defined, s.span));
    for (const symbol_use &use : p.results.uses)
        if (use.symbol == static_cast<std::uint32_t>(symbol))
            found.push_back(location_of(w, p, use.where, use.span));
    return found;
}

// A symbol under the cursor takes precedence; elsewhere on the line the hover describes the
// assembled line as a whole.
json hover_of(workspace &w, program &p, const json &params) {
    pointed at;
    if (!point_of(w, p, params, at)) return nullptr;
    std::int64_t symbol = symbol_at(p, at);
    std::string text;
    byte_span span;
    if (symbol >= 0) {
        text = symbol_hover(p, p.results.symbols[static_cast<std::size_t>(symbol)]);
        for (const symbol_use &use : p.results.uses)
            if (use.where.file == at.file && use.where.line == at.line &&
                covers(use.span, at.column))
                span = use.span;
        const found_symbol &s = p.results.symbols[static_cast<std::size_t>(symbol)];
        // A span that covers the cursor ends past zero, so an end of 0 means that no use matched
        // and the cursor is on the definition itself.
        if (span.end == 0) span = s.span;
    } else if (const found_line *line = p.line_at(at.file, at.line)) {
        text = line_hover(p, *line);
        span = {0, line->text.size()};
    }
    if (text.empty()) return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", text}}},
            {"range", range_of(w, p, at.file, at.line, span)}};
}

// These parameters carry no position, so point_of cannot serve and the file is looked up directly.
// An unknown document gives an empty list.
json document_symbols_of(workspace &w, program &p, const json &params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    std::string path = path_of_uri(uri);
    int file = p.file_of_key(file_key(path.empty() ? uri : path));
    json found = json::array();
    if (file < 0) return found;
    for (const found_symbol &s : p.results.symbols) {
        if (s.defined.file != file) continue;
        int kind = s.kind == symbol_kind::equate       ? symbol_constant
                   : s.kind == symbol_kind::data_label ? symbol_variable
                                                       : symbol_function;
        std::string text = w.line_text(p, file, s.defined.line);
        found.push_back({{"name", s.name},
                         {"detail", "$" + hex(s.value, 4)},
                         {"kind", kind},
                         {"range", range_of(w, p, file, s.defined.line, {0, text.size()})},
                         {"selectionRange", range_of(w, p, file, s.defined.line, s.span)}});
    }
    return found;
}

// Chooses by the field the cursor is in: nothing in a comment line or a label, instructions and
// directives up to the end of the mnemonic, and option words or symbols behind it. The lists are
// not narrowed by what is already typed.
json completion_of(workspace &w, program &p, const json &params) {
    pointed at;
    json items = json::array();
    if (!point_of(w, p, params, at)) return items;
    line_fields fields = cut_fields(at.text);
    bool comment = !at.text.empty() && (at.text[0] == '*' || at.text[0] == ';');
    // A line that starts with a blank or tab has no label, so a cursor in its leading space is not
    // taken for one.
    bool in_label = at.column <= fields.label.end && !at.text.empty() && at.text[0] != ' ' &&
                    at.text[0] != '\t';
    if (comment || in_label || at.text.empty()) return items;
    // With a mnemonic in bytes 2 to 5, a cursor at 5 is still completing it, and one at 6 is in
    // the operand. Without a mnemonic, the cursor is where one would go.
    if (fields.mnemonic.end == fields.mnemonic.begin || at.column <= fields.mnemonic.end) {
        for (std::size_t i = 0; i < target_opcode_count; ++i)
            items.push_back(
                completion_item(target_opcodes[i].mnemonic, completion_keyword, "instruction"));
        for (std::size_t i = 0; i < directive_count; ++i)
            items.push_back(
                completion_item(directive_table[i].mnemonic, completion_keyword, "directive"));
        return items;
    }
    std::string mnemonic =
        at.text.substr(fields.mnemonic.begin, fields.mnemonic.end - fields.mnemonic.begin);
    // Lower case lets OPT, Opt and opt all match the comparison below.
    std::transform(mnemonic.begin(), mnemonic.end(), mnemonic.begin(),
                   [](char c) { return to_lower(c); });
    if (mnemonic == "opt") {
        for (const char *word : opt_words)
            items.push_back(completion_item(word, completion_keyword, "option"));
        return items;
    }
    for (const found_symbol &s : p.results.symbols) {
        // Predefined symbols fall to the last case here and are offered as variables.
        int kind = s.kind == symbol_kind::equate       ? completion_constant
                   : s.kind == symbol_kind::code_label ? completion_function
                                                       : completion_variable;
        items.push_back(completion_item(s.name, kind, "$" + hex(s.value, 4)));
    }
    return items;
}

} // namespace lsp
