// The source reader: each pass reads every source through it, byte for
// byte the same, so both passes see the same lines.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "assembler.h"
#include "system.h"

static_assert(src_line_size - 1 == 511, "source_reader keeps what src_line holds");

namespace {

// A text of the host stands for a file that no disk holds, and stays as it
// is while the run lasts: the same name gives the same identity in both
// passes, and another name another one.
bool open_host_text(const char *name, sys::file_identity &identity) {
    const std::string *text = state.host->source_text(name);
    if (text == nullptr) return false;
    source_reader &r = state.source;
    identity = {};
    identity.volume = ~std::uint64_t{0};
    identity.index = std::hash<std::string>{}(name);
    identity.size = text->size();
    r.in_memory = true;
    r.memory_identity = identity;
    r.lines.start_text(*text);
    r.line_too_long = false;
    return true;
}

} // namespace

bool open_source(const char *name, sys::file_identity &identity) {
    if (state.host != nullptr && open_host_text(name, identity)) return true;
    state.source.in_memory = false;
    sys::file_handle file = sys::open_for_reading(name, sys::readable::regular_files);
    if (file == sys::no_file) return false;
    if (!sys::identify_open_file(file, identity)) {
        sys::close_file(file);
        return false;
    }
    source_reader &r = state.source;
    r.file = file;
    r.lines.start(file);
    r.line_too_long = false;
    return true;
}

bool identify_source(sys::file_identity &identity) {
    if (state.source.in_memory) {
        identity = state.source.memory_identity;
        return true;
    }
    return sys::identify_open_file(state.source.file, identity);
}

void close_source() {
    if (state.source.file != sys::no_file) sys::close_file(state.source.file);
    state.source.file = sys::no_file;
}

bool read_source_line() {
    source_reader &r = state.source;
    sys::dos_text_reader::outcome got = r.lines.next_line();
    // A source cut short would assemble into a short object.
    if (got == sys::dos_text_reader::outcome::read_error)
        diag_fatal("Error reading source file", errno);
    std::string_view text =
        got == sys::dos_text_reader::outcome::line ? r.lines.text() : std::string_view();
    // Copied in pieces of 16 bytes, which the reader's slack and src_line's
    // room behind its src_line_size bytes allow.
    static_assert(src_line_size % 16 == 0 && sys::dos_text_reader::slack >= 16,
                  "src_line takes whole pieces of 16 bytes");
    for (std::size_t i = 0; i < text.size(); i += 16)
        std::memcpy(state.src_line + i, text.data() + i, 16);
    state.src_line[text.size()] = '\0';
    state.src_length = text.size();
    r.line_too_long = r.lines.cut_short();
    return got == sys::dos_text_reader::outcome::line;
}
