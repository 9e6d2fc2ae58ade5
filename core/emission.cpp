// Every byte a statement produces passes through emit_byte or emit_bytes.
// Pass 2 gathers the bytes into S1 records of up to 32 bytes for the object
// file, which this file names, creates and writes.
#include <cerrno>
#include <string>

#include "assembler.h"
#include "emission.h"
#include "system.h"

namespace {

// The object file sits beside the first source: its directory part is kept,
// its own name is cut at the first '.', unless it starts with one.
void build_object_name() {
    std::string arg = state.arg_list[1];
    std::size_t own = sys::folder_length(arg);
    std::string stem = arg.substr(own);
    if (stem.empty()) diag_fatal("Can't create object file");
    if (stem[0] != '.') stem = stem.substr(0, stem.find('.'));
    if (stem.size() >= 76) diag_fatal("First file name too long");
    state.object_name = arg.substr(0, own) + stem + ".s19";
}

// The object is written to a new file beside it and renamed onto its name
// only when the run succeeds, as its very last step (commit_outputs): no one
// ever sees it half written, concurrent runs leave the whole object of one
// of them, a link at the name is replaced rather than followed, and a failed
// run leaves an earlier object as it was.
// A name that is one of the sources (also through a link) is never touched.
void create_object_file() {
    const char *name = state.object_name.c_str();
    sys::file_identity object_id;
    bool is_directory = false;
    if (sys::identify(name, object_id, is_directory)) {
        if (is_directory) diag_fatal("Can't create object file", EISDIR);
        for (int i = 1; i <= state.source_count; ++i) {
            sys::file_identity source_id;
            bool source_is_directory;
            if (sys::identify(state.arg_list[i], source_id, source_is_directory) &&
                sys::same_file(source_id, object_id))
                diag_fatal("Can't create object file", EEXIST);
        }
    }
    sys::file_handle file =
        sys::create_temporary(state.object_name, sys::temporary_kind::assembler);
    if (file == sys::no_file) diag_fatal("Can't create object file", errno);
    state.object_handle = file;
    state.object.attach(file);
}

void check_object() {
    if (state.object.failed()) diag_fatal("Error writing object file", state.object.error());
}

// One record: type, count, address, data, checksum and CR LF, formatted in
// place (at most 2 + 2 * 36 + 2 characters). The checksum is the one's
// complement of the sum of the count, address and data bytes.
void write_record(char type, std::uint16_t address, const std::uint8_t *data, int size) {
    char *const start = state.object.room(80);
    char *p = start;
    *p++ = 'S';
    *p++ = type;
    unsigned count = static_cast<unsigned>(size) + 3;
    unsigned sum = count + high_byte(address) + low_byte(address);
    p = format_hex(p, count, 2, true);
    p = format_hex(p, address, 4, true);
    for (int i = 0; i < size; ++i) {
        p = format_hex(p, data[i], 2, true);
        sum += data[i];
    }
    p = format_hex(p, ~sum & 0xFF, 2, true);
    *p++ = '\r';
    *p++ = '\n';
    state.object.commit(static_cast<std::size_t>(p - start));
    check_object();
}

} // namespace

void name_object_file() {
    if (!state.object_named) build_object_name();
}

// A run with a host checks the object's name as any run does, but its
// records go nowhere.
void open_object_file() {
    if (state.host == nullptr) create_object_file();
}

namespace {

// What few bytes need beyond being kept: the host's copy and the end of a
// full record. Apart from the per-byte path, which then saves no registers.
[[gnu::noinline]] void finish_byte(std::uint8_t value, bool record_full) {
    if (state.host != nullptr) state.host->byte_emitted(value);
    if (record_full) flush_record();
}

} // namespace

void gather_byte(std::uint8_t value) {
    if (state.listing_on && state.list_count < 64) state.list_bytes[state.list_count++] = value;
    state.rec_bytes[state.rec_count++] = value;
    // A record never runs on past $FFFF: its bytes would load at $10000.
    const bool record_full = state.rec_count == 32 || state.location == 0;
    if (record_full || state.host != nullptr) finish_byte(value, record_full);
}

namespace {

// Byte by byte, as emit_byte gives them, where one of them may end a record
// or the host must see them. Apart, so that gather_bytes saves no registers.
[[gnu::noinline]] void gather_each(std::uint8_t first, std::uint8_t second, std::uint8_t third,
                                   int count) {
    const std::uint8_t bytes[] = {first, second, third};
    for (int i = 0; i < count; ++i) {
        ++state.location;
        gather_byte(bytes[i]);
    }
}

void store_three(std::uint8_t *to, std::uint8_t first, std::uint8_t second, std::uint8_t third) {
    to[0] = first;
    to[1] = second;
    to[2] = third;
}

} // namespace

void gather_bytes(std::uint8_t first, std::uint8_t second, std::uint8_t third, int count) {
    // With no host, a record not filled by them, the listing's copy taking
    // them all and $FFFF not among their addresses, each byte's tests would
    // all fail: the three are stored whole, past count too, where the room
    // behind both buffers takes them and nothing is read.
    if (state.host != nullptr || state.rec_count + count >= 32 || state.location + count > 0xFFFF ||
        (state.listing_on && state.list_count + count > 64)) {
        gather_each(first, second, third, count);
        return;
    }
    store_three(state.rec_bytes + state.rec_count, first, second, third);
    state.rec_count += count;
    if (state.listing_on) {
        store_three(state.list_bytes + state.list_count, first, second, third);
        state.list_count += count;
    }
    state.location = static_cast<std::uint16_t>(state.location + count);
}

void flush_record() {
    if (state.pass_number == 1 || state.rec_count == 0) {
        state.rec_address = state.location;
        state.rec_count = 0;
        return;
    }
    if (state.keep_lines) keep_emitted_bytes(state.rec_bytes, state.rec_count);
    write_record('1', state.rec_address, state.rec_bytes, state.rec_count);
    state.rec_address = state.location;
    state.rec_count = 0;
}

void write_end_record() {
    write_record('9', state.entry_point, nullptr, 0);
    // A full disk often shows only here; report it before anything else is printed.
    // A run with a host has no object file to confirm.
    bool written = state.object.flush() &&
                   (state.host != nullptr || sys::confirm_written(state.object_handle));
    if (!written)
        diag_fatal("Error writing object file",
                   state.object.failed() ? state.object.error() : errno);
    state.object.discard();
}

void commit_outputs() {
    std::string refused;
    if (sys::commit_temporaries(refused)) return;
    int error = errno;
    diag_fatal(write_failure_message(refused), error);
}

void discard_outputs() {
    state.object.discard();
    sys::remove_temporaries();
}
