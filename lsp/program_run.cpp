#include "program_run.h"

#include <algorithm>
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

// Where a name occurs whole in a field of a line; an empty span if not.
byte_span word_in(std::string_view name, std::string_view line, byte_span field) {
    std::string_view text = line.substr(0, std::min(field.end, line.size()));
    for (std::size_t at = text.find(name, field.begin); at != std::string_view::npos;
         at = text.find(name, at + 1)) {
        std::size_t end = at + name.size();
        bool starts = at == 0 || !is_symbol_char(text[at - 1]);
        bool ends = end == text.size() || !is_symbol_char(text[end]);
        if (starts && ends) return {at, end};
    }
    return {};
}

bool is_empty(const byte_span &span) {
    return span.end <= span.begin;
}

// The depth of the expansion whose line is being read: the innermost one
// that has begun (a call on this line may have added one above it); -1 for
// none, as when an error on the line abandoned them.
std::ptrdiff_t expansion_being_read() {
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(state.expansions.size()) - 1;
    while (i >= 0 && state.expansions[static_cast<std::size_t>(i)].next_line == 0)
        --i;
    return i;
}

struct pending_use {
    symbol_use use;
    std::string name;             // when the symbol was not defined at the use: its key
    std::int64_t line_serial = 0; // the run's count of lines assembled, as each found_line is one
};

struct pass_findings {
    std::vector<found_diagnostic> diagnostics;
    std::vector<pending_use> uses;
    std::vector<macro_call> calls;
    std::vector<found_line> lines;
};

// The line a macro was called from, as the source writes it.
struct call_site {
    place where;
    std::string text;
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
        } else if (!add_expansion_notes(d)) {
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
        byte_span label = fields.label;
        if (label.end > label.begin && state.src_line[label.end - 1] == ':') --label.end;
        s.local = !is_symbol_start(state.symbols[node].name[0]);
        s.stretch = state.stretch;
        if (s.local) {
            auto owner = stretch_owners_.find(state.stretch);
            if (owner != stretch_owners_.end()) s.parent = owner->second;
        } else {
            stretch_owners_[state.stretch] = node;
        }
        s.span = label;
        s.expanded = state.line_expanded;
        written_in_source(
            line_being_read().substr(label.begin, label.end - label.begin),
            [](const line_fields &f) { return f.label; }, s.defined, s.span);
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
        const char *name = state.operand_text + operand_pos;
        if (node == no_node) {
            if (is_local_label(name, length)) {
                char key[label_size];
                u.name.assign(key, local_symbol_key(name, length, key));
            } else {
                u.name.assign(name, length);
            }
        }
        written_in_source(
            std::string_view(name, length), [](const line_fields &f) { return f.operand; },
            u.use.where, u.use.span);
        pass().uses.push_back(std::move(u));
    }

    void macro_defined(std::size_t macro) override {
        if (macros_.size() <= macro) macros_.resize(macro + 1);
        found_macro &m = macros_[macro];
        m.defined = here();
        m.span = cut_fields(line_being_read()).label;
    }

    void macro_called(std::size_t macro) override {
        calls_.resize(std::min(calls_.size(), state.expansions.size()));
        call_site &site = calls_.emplace_back();
        written_line body;
        std::size_t depth = 0;
        if (body_line(body, depth)) {
            site.where = body.where;
            site.text = std::string(body.text);
        } else {
            site.where = here();
            site.text = std::string(line_being_read());
        }
        macro_call call;
        call.where = site.where;
        call.span = cut_fields(site.text).mnemonic;
        call.macro = static_cast<std::uint32_t>(macro);
        pass().calls.push_back(call);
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
        line.expanded = state.line_expanded;
        line.stretch = state.stretch;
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
            // A local label's key holds its stretch; it is shown as the
            // source writes it.
            by_name.emplace(s.name, static_cast<std::uint32_t>(i));
            if (!is_symbol_start(s.name[0])) s.name.erase(s.name.find('$') + 1);
            r.symbols.push_back(std::move(s));
        }
        // A definition that lost its MACRO line's ENDM is no macro.
        for (std::size_t i = 0; i < state.macros.size() && i < macros_.size(); ++i) {
            found_macro m = macros_[i];
            m.name = state.macros[i].name;
            r.macros.push_back(std::move(m));
        }
        for (const macro_call &call : last.calls)
            if (call.macro < r.macros.size()) r.calls.push_back(call);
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

    struct written_line {
        place where;
        std::string_view text;
    };

    // The body line, unreplaced, that the expanded line being read comes
    // from, and the depth of its expansion; false for a line of none.
    bool body_line(written_line &written, std::size_t &depth) {
        std::ptrdiff_t at = expansion_being_read();
        if (!state.line_expanded || at < 0) return false;
        depth = static_cast<std::size_t>(at);
        const macro_expansion &expansion = state.expansions[depth];
        const macro_line &line = state.macros[expansion.macro].body[expansion.next_line - 1];
        written.where = place_of_file(state.source.records[line.record].name);
        written.where.line = line.line;
        written.text = line.text;
        return true;
    }

    // A name that a line of an expansion defines or uses, where the source
    // writes it: in the body line's field when it stands there, else in the
    // arguments of the call it came from, else the body line's field as a
    // whole (a name made with \@).
    template <typename field_of_line>
    void written_in_source(std::string_view name, field_of_line field, place &where,
                           byte_span &span) {
        written_line body;
        std::size_t depth = 0;
        if (!body_line(body, depth)) return;
        byte_span body_field = field(cut_fields(body.text));
        where = body.where;
        span = word_in(name, body.text, body_field);
        if (!is_empty(span)) return;
        if (depth < calls_.size()) {
            const call_site &call = calls_[depth];
            span = word_in(name, call.text, cut_fields(call.text).operand);
            if (!is_empty(span)) {
                where = call.where;
                return;
            }
        }
        span = body_field;
    }

    // A diagnostic of a line of an expansion stands at the call in the
    // innermost file, as the gnu form gives it, with a note at the body line
    // of each expansion, outermost first. False for a line of no expansion.
    bool add_expansion_notes(found_diagnostic &d) {
        field wanted = field_of(d.message);
        bool at_call = false;
        for (std::size_t i = 0; i < state.expansions.size(); ++i) {
            const macro_expansion &expansion = state.expansions[i];
            if (expansion.file_depth != state.source.open.size() || expansion.next_line == 0)
                continue;
            if (!at_call && i < calls_.size()) {
                d.where = calls_[i].where;
                d.span = span_of(wanted, calls_[i].text);
                at_call = true;
            }
            const macro_definition &macro = state.macros[expansion.macro];
            const macro_line &line = macro.body[expansion.next_line - 1];
            related_place note;
            note.where = place_of_file(state.source.records[line.record].name);
            note.where.line = line.line;
            note.span = span_of(wanted, line.text);
            note.message = "in expansion of macro " + macro.name;
            d.related.push_back(std::move(note));
        }
        return at_call;
    }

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

    place place_in(const open_source &source) { return place_of_file(record_of(source).name); }

    place place_of_file(const std::string &name) {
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
    std::map<std::uint32_t, std::uint32_t> stretch_owners_; // the label that began each stretch
    std::vector<found_macro> macros_;
    std::vector<call_site> calls_; // of each expansion under way, as state.expansions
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
