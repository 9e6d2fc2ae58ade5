// The forward-reference file: pass 1 notes every use of a symbol not yet
// defined as (file number, line_serial); pass 2 reads the notes back in order
// so the same lines take the same long forms.
//
// The file belongs to the run alone: runs in one folder never share it, and
// no stop, however abrupt, leaves it behind.
#include <cerrno>
#include <cstring>

#include "assembler.h"
#include "system.h"

namespace {

// Little-endian, formatted in the stream's buffer.
void put_u32(std::uint32_t v) {
    char *p = state.fwd_out.room(4);
    p[0] = static_cast<char>(v);
    p[1] = static_cast<char>(v >> 8);
    p[2] = static_cast<char>(v >> 16);
    p[3] = static_cast<char>(v >> 24);
    state.fwd_out.commit(4);
}

std::uint32_t u32_at(const unsigned char *bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The next bytes of the notes into fwd_in, as read_some gives them.
std::ptrdiff_t read_notes() {
    if (state.host == nullptr)
        return sys::read_some(state.fwd_handle, state.fwd_in, sizeof state.fwd_in);
    std::size_t n = state.fwd_memory.size() - state.fwd_memory_pos;
    if (n > sizeof state.fwd_in) n = sizeof state.fwd_in;
    std::memcpy(state.fwd_in, state.fwd_memory.data() + state.fwd_memory_pos, n);
    state.fwd_memory_pos += n;
    return static_cast<std::ptrdiff_t>(n);
}

// 1 with a value, 0 at the end of the file, -1 on a read error.
int get_u32(std::uint32_t &v) {
    unsigned char bytes[4];
    for (unsigned char &b : bytes) {
        if (state.fwd_in_pos == state.fwd_in_len) {
            std::ptrdiff_t n = read_notes();
            if (n < 0) return -1;
            if (n == 0) return 0;
            state.fwd_in_pos = 0;
            state.fwd_in_len = static_cast<std::size_t>(n);
        }
        b = state.fwd_in[state.fwd_in_pos++];
    }
    v = u32_at(bytes);
    return 1;
}

void load_record(const char *first_failure, const char *second_failure) {
    // Nearly always the whole record is in the buffer.
    if (state.fwd_in_len - state.fwd_in_pos >= 8) {
        state.fwd_next_file = u32_at(state.fwd_in + state.fwd_in_pos);
        state.fwd_next_line = u32_at(state.fwd_in + state.fwd_in_pos + 4);
        state.fwd_in_pos += 8;
        return;
    }
    state.fwd_next_file = 0;
    state.fwd_next_line = 0;
    std::uint32_t file = 0, line = 0;
    int got = get_u32(file);
    if (got < 0) diag_fatal(first_failure, errno);
    if (got == 0) return;
    got = get_u32(line);
    if (got < 0) diag_fatal(second_failure, errno);
    if (got == 0) return;
    state.fwd_next_file = file;
    state.fwd_next_line = line;
}

} // namespace

void open_fwd_file() {
    if (state.host != nullptr) {
        state.fwd_out.attach_memory(&state.fwd_memory);
        return;
    }
    sys::file_handle file = sys::create_private_file(state.object_name);
    if (file == sys::no_file) diag_fatal("Can't create temp file", errno);
    state.fwd_handle = file;
    state.fwd_out.attach(file);
}

void record_fwd_ref() {
    put_u32(static_cast<std::uint32_t>(state.source_index));
    if (state.fwd_out.failed())
        diag_fatal("Unable4 to write to forward ref file", state.fwd_out.error());
    put_u32(static_cast<std::uint32_t>(state.line_serial));
    if (state.fwd_out.failed())
        diag_fatal("Unable5 to write to forward ref file", state.fwd_out.error());
}

void rewind_fwd_file() {
    state.fwd_next_file = 0;
    state.fwd_next_line = 0;
    if (!state.fwd_out.flush())
        diag_fatal("Unable4 to write to forward ref file", state.fwd_out.error());
    state.fwd_out.attach(sys::no_file);
    if (state.host != nullptr)
        state.fwd_memory_pos = 0;
    else if (!sys::rewind_file(state.fwd_handle))
        diag_fatal("Unable1 to read forward ref file", errno);
    state.fwd_in_pos = state.fwd_in_len = 0;
    load_record("Unable2 to read forward ref file", "Unable3 to read forward ref file");
}

// Records are matched per line: the first symbol terms of a noted line
// each consume one, whichever symbol the note was written for.
bool take_due_fwd_ref() {
    if (static_cast<std::uint32_t>(state.line_serial) != state.fwd_next_line ||
        static_cast<std::uint32_t>(state.source_index) != state.fwd_next_file)
        return false;
    load_record("Unable6 to read forward ref file", "Unable7 to read forward ref file");
    return true;
}

void remove_fwd_file() {
    state.fwd_out.attach(sys::no_file);
    if (state.fwd_handle != sys::no_file) sys::close_file(state.fwd_handle);
    state.fwd_handle = sys::no_file;
}
