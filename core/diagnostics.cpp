// The diagnostics of a run in their two forms: the fixed form among the
// listing lines, the GNU form on standard error.
#include "diagnostics.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "assembler.h"
#include "system.h"

namespace {

// With "gnu", diagnostics go to standard error, one line each.
out_stream gnu_stream;

enum class line_kind { error, warning, note };

// Where the reader stands is read from its record, not asked of it: the
// reader reports its own errors through here.
const std::string &name_of(const open_source &source) {
    return state.source.records[source.record].name;
}

// The file a line diagnostic names; the program itself where no file is
// open (a symbol defined before the first line).
const std::string &diagnostic_file_name() {
    static std::string outside_files;
    if (!state.source.open.empty()) return name_of(state.source.open.back());
    outside_files = state.program_name;
    return outside_files;
}

// A GNU-form line; pass 1 holds its lines, for they count only when pass 1
// fails (pass 2 does not run then and will not repeat them).
void put_gnu_line(const std::string &line) {
    if (state.pass_number == 1)
        state.held_diagnostics += line;
    else
        gnu_stream.put(line.data(), line.size());
}

void write_held_diagnostics() {
    gnu_stream.put(state.held_diagnostics.data(), state.held_diagnostics.size());
    state.held_diagnostics.clear();
}

const char *gnu_word(line_kind kind) {
    switch (kind) {
    case line_kind::error: return "error";
    case line_kind::warning: return "warning";
    case line_kind::note: return "note";
    }
    return "";
}

// The notes after a diagnostic of an expanded line: for each expansion above
// the innermost file, outermost first, its body line.
void put_expansion_notes() {
    for (const macro_expansion &expansion : state.expansions) {
        if (expansion.file_depth != state.source.open.size() || expansion.next_line == 0) continue;
        const macro_definition &macro = state.macros[expansion.macro];
        const macro_line &line = macro.body[expansion.next_line - 1];
        put_gnu_line(state.source.records[line.record].name + ':' + std::to_string(line.line) +
                     ": note: in expansion of macro " + macro.name + '\n');
    }
}

// A diagnostic in an included file is followed by the line of each include
// that led to it, the innermost first.
void put_gnu_line_diagnostic(line_kind kind, const char *message, std::int64_t line) {
    const std::vector<open_source> &open = state.source.open;
    put_gnu_line(diagnostic_file_name() + ':' + std::to_string(line) + ": " + gnu_word(kind) +
                 ": " + message + '\n');
    put_expansion_notes();
    for (std::size_t i = open.empty() ? 0 : open.size() - 1; i-- > 0;)
        put_gnu_line(name_of(open[i]) + ':' + std::to_string(open[i].line) +
                     ": note: included from here\n");
}

// The fixed form shows every error, pass 2's warnings only in a listing, and
// notes only in pass 2's listing.
bool fixed_form_shows(line_kind kind) {
    switch (kind) {
    case line_kind::error: return true;
    case line_kind::warning: return state.pass_number != 2 || state.listing_on;
    case line_kind::note: return state.pass_number == 2 && state.listing_on;
    }
    return false;
}

void put_location_prefix(std::int64_t line) {
    listing.put("  ");
    listing.put(diagnostic_file_name().c_str());
    listing.put(',');
    listing.put_dec(line);
    listing.put(":  ");
}

void put_fixed_line_diagnostic(line_kind kind, const char *message, std::int64_t line) {
    switch (kind) {
    case line_kind::error:
        put_location_prefix(line);
        listing.put("Error -> ");
        break;
    case line_kind::warning:
        put_location_prefix(line);
        listing.put("Warning --- ");
        break;
    case line_kind::note:
        listing.put("  NOTE (line ");
        listing.put_dec(state.global_line);
        listing.put("):  ");
        break;
    }
    listing.put(message);
    listing.put('\n');
}

void count(line_kind kind) {
    if (kind == line_kind::error)
        ++state.error_count;
    else if (kind == line_kind::warning)
        ++state.warning_count;
}

diagnostic_kind host_kind(line_kind kind) {
    switch (kind) {
    case line_kind::error: return diagnostic_kind::error;
    case line_kind::warning: return diagnostic_kind::warning;
    case line_kind::note: return diagnostic_kind::note;
    }
    return diagnostic_kind::note;
}

// A warning or note of pass 2, for the map; line is of the innermost open
// file.
void keep_diagnostic(bool warning, const char *message, std::int64_t line) {
    kept_diagnostic &kept = state.lines.diagnostics.emplace_back();
    kept.in_file = !state.source.open.empty();
    if (kept.in_file) kept.record = static_cast<std::uint32_t>(state.source.open.back().record);
    kept.line = line;
    kept.warning = warning;
    kept.message = message;
}

// line: of the innermost open file.
void report_line(line_kind kind, const char *message, std::int64_t line) {
    if (state.lines.keep_places && state.pass_number == 2 && kind != line_kind::error)
        keep_diagnostic(kind == line_kind::warning, message, line);
    if (state.host != nullptr)
        state.host->diagnostic(host_kind(kind), message, line);
    else if (state.gnu_form)
        put_gnu_line_diagnostic(kind, message, line);
    else if (fixed_form_shows(kind))
        put_fixed_line_diagnostic(kind, message, line);
    else
        return;
    count(kind);
}

void report_line(line_kind kind, const char *message) {
    report_line(kind, message, state.source.open.empty() ? 0 : state.source.open.back().line);
}

} // namespace

void start_diagnostics() {
    gnu_stream.attach_standard(sys::standard_error());
}

void flush_diagnostics() {
    gnu_stream.flush();
}

namespace {

bool lost_output(const out_stream &stream) {
    return stream.failed() && stream.error() != EPIPE;
}

[[noreturn]] void stop_for_lost_output(const char *what, int error_number) {
    std::string line =
        std::string(state.program_name) + ": " + what + ": " + std::strerror(error_number) + '\n';
    sys::write_text(sys::standard_error(), line.data(), line.size());
    throw fatal_stop{};
}

} // namespace

void finish_output() {
    listing.flush();
    gnu_stream.flush();
    if (lost_output(listing)) stop_for_lost_output("Error writing listing", listing.error());
    if (lost_output(gnu_stream))
        stop_for_lost_output("Error writing diagnostics", gnu_stream.error());
}

void diag_error(const char *message) {
    report_line(line_kind::error, message);
}

void diag_warning(const char *message) {
    report_line(line_kind::warning, message);
}

void diag_note(const char *message) {
    report_line(line_kind::note, message);
}

void diag_error_on_line(std::int64_t line, const char *message) {
    report_line(line_kind::error, message, line);
}

void diag_unopened_source(const char *name, int system_error) {
    if (state.host != nullptr) {
        state.host->run_diagnostic(diagnostic_kind::error, std::string("can't open ") + name);
    } else if (state.gnu_form) {
        const char *reason = system_error != 0 ? std::strerror(system_error) : "not a regular file";
        put_gnu_line(std::string(state.program_name) + ": error: can't open " + name + ": " +
                     reason + '\n');
    } else {
        listing.put("as: can't open ");
        listing.put(name);
        listing.put('\n');
    }
    ++state.error_count;
}

void diag_option_error(const char *word, const char *message) {
    if (state.host != nullptr) {
        state.host->run_diagnostic(diagnostic_kind::error, std::string(word) + ": " + message);
    } else if (state.gnu_form) {
        put_gnu_line(std::string(state.program_name) + ": error: " + word + ": " + message + '\n');
    } else {
        listing.put("as: ");
        listing.put(word);
        listing.put(": ");
        listing.put(message);
        listing.put('\n');
    }
    ++state.error_count;
}

void diag_unknown_option(const char *word) {
    if (state.gnu_form || state.host != nullptr)
        diag_fatal((std::string("Unrecognized option on command line: ") + word).c_str());
    listing.put("\nUnrecognized option on command line\n");
    listing.put("Valid options are:\n");
    diag_fatal("      nol  c  noc  s  nocre  gnu  noskip  prec  precwarn\n"
               "      noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE\n"
               "      o=FILE  sym=FILE  noi=FILE  map=FILE\n\n");
}

// The system's description goes to the error stream only when a system call
// failed (error_number not 0), so no stale error is ever shown.
void report_fatal(const char *message, int error_number) {
    if (state.host != nullptr) {
        std::string text = message;
        if (error_number != 0) text += std::string(": ") + std::strerror(error_number);
        state.host->run_diagnostic(diagnostic_kind::error, text);
        return;
    }
    if (state.gnu_form) {
        write_held_diagnostics();
        std::string line = std::string(state.program_name) + ": fatal error: " + message;
        if (error_number != 0) line += std::string(": ") + std::strerror(error_number);
        line += '\n';
        gnu_stream.put(line.data(), line.size());
        gnu_stream.flush();
        return;
    }
    // Standard output first, so a merged stream shows the lines in order.
    listing.flush();
    if (error_number != 0) {
        std::string report = std::string("fatal:  perror: ") + std::strerror(error_number) + "\n";
        sys::write_text(sys::standard_error(), report.data(), report.size());
    }
    listing.put(message);
    listing.put('\n');
    listing.flush();
}

void diag_fatal(const char *message, int system_error) {
    report_fatal(message, system_error);
    throw fatal_stop{};
}

void end_held_diagnostics(bool pass_failed) {
    if (pass_failed) write_held_diagnostics();
    state.held_diagnostics.clear();
}
