#include "program_run.h"

#include <cstring>
#include <map>
#include <unordered_map>

#include "assembler.h"

namespace lsp {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool ends_field(char c) {
    return is_blank(c) || c == ';';
}

// The field a diagnostic is about, by its message: the label's and the
// mnemonic's own messages, the whole line for its length, and otherwise the
// operand, where every expression and instruction error arises.
enum class field { label, mnemonic, operand, line };

field field_of(const std::string &message) {
    static const std::map<std::string, field> fields = {
        {"Label too long", field::label},
        {"Illegal Symbol Name", field::label},
        {"Symbol Redefined", field::label},
        {"Phasing Error", field::label},
        {"Label not allowed here", field::label},
        {"Unrecognized Mnemonic", field::mnemonic},
        {"Mnemonic/Directive too long", field::mnemonic},
        {"EQU requires label", field::mnemonic},
        {"Line too long", field::line},
    };
    auto found = fields.find(message);
    return found != fields.end() ? found->second : field::operand;
}

// The span of that field, or of the nearest field before it that the line
// has, or of the whole line.
byte_span span_of(field wanted, std::string_view line) {
    line_fields fields = cut_fields(line);
    byte_span whole{0, line.size()};
    auto present = [](const byte_span &s) { return s.end > s.begin; };
    switch (wanted) {
    case field::operand:
        if (present(fields.operand)) return fields.operand;
        [[fallthrough]];
    case field::mnemonic:
        if (present(fields.mnemonic)) return fields.mnemonic;
        [[fallthrough]];
    case field::label:
        if (present(fields.label)) return fields.label;
        [[fallthrough]];
    case field::line: break;
    }
    return whole;
}

std::string_view line_being_read() {
    return std::string_view(state.src_line, state.src_length);
}

// Where the operand field begins in the line: operand_text is the line from
// there on.
std::size_t operand_start() {
    std::size_t operand_length = std::strlen(state.operand_text);
    return operand_length <= state.src_length ? state.src_length - operand_length : 0;
}

struct pending_use {
    symbol_use use;
    std::string name;             // when the symbol was not defined at the use
    std::int64_t line_serial = 0; // the run's count of lines assembled, as each found_line is one
};

struct pass_findings {
    std::vector<found_diagnostic> diagnostics;
    std::vector<pending_use> uses;
    std::vector<found_line> lines;
};

class collecting_host final : public memory_host {
  public:
    explicit collecting_host(const text_lookup &texts) : texts_(texts) {}

    const std::string *source_text(const std::string &name) override { return texts_(name); }

    void diagnostic(diagnostic_kind kind, const char *message, std::int64_t line) override {
        found_diagnostic d;
        d.where = here();
        d.kind = kind;
        d.message = message;
        if (!state.source.open.empty() && line != d.where.line) {
            // An earlier line of the innermost file: its text is not at hand,
            // so the whole line is meant.
            d.where = place_in(state.source.open.back());
            d.where.line = line;
            d.span = {0, std::string::npos};
        } else {
            d.span = span_of(field_of(d.message), line_being_read());
        }
        pass().diagnostics.push_back(std::move(d));
    }

    void run_diagnostic(diagnostic_kind, const std::string &message) override {
        run_messages_.push_back(message);
    }

    void symbol_defined(std::uint32_t node) override {
        if (definitions_.size() <= node) definitions_.resize(node + 1);
        found_symbol &s = definitions_[node];
        s.defined = here();
        if (s.defined.file < 0) {
            s.kind = symbol_kind::predefined;
            return;
        }
        line_fields fields = cut_fields(line_being_read());
        s.span = fields.label;
        if (s.span.end > s.span.begin && state.src_line[s.span.end - 1] == ':') --s.span.end;
        if (fields.mnemonic.end == fields.mnemonic.begin)
            s.kind = symbol_kind::code_label;
        else if (std::strcmp(state.mnemonic_text, "equ") == 0)
            s.kind = symbol_kind::equate;
        else if (state.mnemonic_row != nullptr && state.mnemonic_row->op_class == cls_directive)
            s.kind = symbol_kind::data_label;
        else
            s.kind = symbol_kind::code_label;
    }

    void symbol_used(std::size_t operand_pos, std::size_t length, std::uint32_t node) override {
        pending_use u;
        u.use.where = here();
        u.use.span.begin = operand_start() + operand_pos;
        u.use.span.end = u.use.span.begin + length;
        u.use.symbol = node;
        u.line_serial = state.line_serial;
        if (node == no_node) u.name.assign(state.operand_text + operand_pos, length);
        pass().uses.push_back(std::move(u));
    }

    void byte_emitted(std::uint8_t value) override { bytes_.push_back(value); }

    void line_done() override {
        found_line line;
        line.where = here();
        line.text = std::string(line_being_read());
        line.address = state.stmt_start;
        line.bytes.swap(bytes_);
        line.cycles = state.line_cycles;
        if (cut_fields(line.text).mnemonic.end > cut_fields(line.text).mnemonic.begin)
            line.mnemonic = state.mnemonic_text;
        if (state.addressing_form != nullptr) line.form = state.addressing_form;
        line.forced_long = state.forced_long_form;
        pass().lines.push_back(std::move(line));
    }

    program_results results() {
        program_results r;
        r.second_pass = passes_[1].lines.size() > 0 || state.pass_number == 2;
        pass_findings &last = passes_[r.second_pass ? 1 : 0];
        r.files = files_;
        r.diagnostics = std::move(last.diagnostics);
        r.run_messages = run_messages_;
        std::unordered_map<std::string, std::uint32_t> by_name;
        for (std::size_t i = 0; i < state.symbols.size(); ++i) {
            found_symbol s = i < definitions_.size() ? definitions_[i] : found_symbol{};
            if (i >= definitions_.size()) s.kind = symbol_kind::predefined;
            s.name = symbol_name(state.symbols[i]);
            s.value = state.symbols[i].value;
            // A local label's key holds its stretch: shown as the source
            // writes it, it names no symbol for a forward use.
            if (is_symbol_start(s.name[0]))
                by_name.emplace(s.name, static_cast<std::uint32_t>(i));
            else
                s.name.erase(s.name.find('$') + 1);
            r.symbols.push_back(std::move(s));
        }
        // A name not yet defined where pass 1 met it is the symbol of that
        // name once the pass is over.
        std::map<std::int64_t, std::vector<std::uint32_t>> forward_by_line;
        for (pending_use &u : passes_[0].uses) {
            if (u.use.symbol != no_node) continue;
            auto found = by_name.find(u.name);
            if (found == by_name.end()) continue;
            u.use.symbol = found->second;
            forward_by_line[u.line_serial].push_back(found->second);
        }
        for (const pending_use &u : last.uses)
            if (u.use.symbol != no_node) r.uses.push_back(u.use);
        r.lines = std::move(last.lines);
        for (std::size_t i = 0; i < r.lines.size(); ++i) {
            auto found = forward_by_line.find(static_cast<std::int64_t>(i + 1));
            if (found != forward_by_line.end()) r.lines[i].forward_ref = found->second;
        }
        return r;
    }

  private:
    pass_findings &pass() { return passes_[state.pass_number == 2 ? 1 : 0]; }

    // The file being read and its line; no file before the first source
    // (the target's predefined names, the command line's symbols). A file
    // just opened by an include has no line yet: the include's line is the
    // one of the file below.
    place here() {
        const std::vector<open_source> &open = state.source.open;
        std::size_t depth = open.size();
        while (depth > 1 && open[depth - 1].line == 0)
            --depth;
        if (depth == 0) return place{};
        place p = place_in(open[depth - 1]);
        p.line = open[depth - 1].line;
        return p;
    }

    place place_in(const open_source &source) {
        const std::string &name = record_of(source).name;
        auto found = file_numbers_.find(name);
        if (found == file_numbers_.end()) {
            found = file_numbers_.emplace(name, static_cast<int>(files_.size())).first;
            files_.push_back(name);
        }
        place p;
        p.file = found->second;
        return p;
    }

    const text_lookup &texts_;
    std::vector<std::string> files_;
    std::map<std::string, int> file_numbers_;
    pass_findings passes_[2];
    std::vector<std::string> run_messages_;
    std::vector<found_symbol> definitions_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace

line_fields cut_fields(std::string_view line) {
    line_fields f;
    if (line.empty() || line[0] == '*' || line[0] == ';') return f;
    std::size_t pos = 0;
    while (pos < line.size() && !ends_field(line[pos]))
        ++pos;
    f.label = {0, pos};
    while (pos < line.size() && is_blank(line[pos]))
        ++pos;
    std::size_t start = pos;
    while (pos < line.size() && !ends_field(line[pos]))
        ++pos;
    f.mnemonic = {start, pos};
    while (pos < line.size() && is_blank(line[pos]))
        ++pos;
    start = pos;
    if (pos < line.size() && line[pos] == ';') return f;
    while (pos < line.size() && !is_blank(line[pos]))
        ++pos;
    f.operand = {start, pos};
    return f;
}

program_results assemble_in_memory(const char *program_name,
                                   const std::vector<std::string> &sources,
                                   const std::vector<std::string> &words,
                                   const text_lookup &texts) {
    std::vector<std::string> arguments = {program_name};
    arguments.insert(arguments.end(), sources.begin(), sources.end());
    arguments.push_back("-");
    arguments.insert(arguments.end(), words.begin(), words.end());
    // No cross-reference is printed, and every line's cycles are counted.
    arguments.push_back("nocre");
    arguments.push_back("c");
    std::vector<char *> argv;
    for (std::string &a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    collecting_host host(texts);
    assemble_main(static_cast<int>(arguments.size()), argv.data(), program_name, &host);
    return host.results();
}

} // namespace lsp
