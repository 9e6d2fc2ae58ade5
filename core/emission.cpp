// Every byte a statement produces passes through emit_byte. Pass 2 gathers
// the bytes into S1 records of up to 32 bytes for the object file, which
// this file names, creates and writes.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "assembler.h"

namespace {

// The object file sits beside the first source: its directory part is kept,
// its own name is cut at the first '.', unless it starts with one.
void build_object_name() {
    std::string arg = state.arg_list[1];
    std::size_t slash = arg.find_last_of("/\\");
    std::size_t own = slash == std::string::npos ? 0 : slash + 1;
    std::string stem = arg.substr(own);
    if (stem.empty()) diag_fatal("Can't create object file");
    if (stem[0] != '.') stem = stem.substr(0, stem.find('.'));
    if (stem.size() >= 76) diag_fatal("First file name too long");
    state.object_name = arg.substr(0, own) + stem + ".s19";
}

// Opens the object file without truncating first, so that a name which turns
// out to be one of the sources (directly or through a link) is left intact.
void create_object_file() {
    const char *name = state.object_name.c_str();
    // A source named like its own object file that does not exist yet would
    // exist once the object is created: such a file is removed again.
    bool existed = ::access(name, F_OK) == 0;
    int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) diag_fatal("Can't create object file");
    struct stat object_info;
    if (::fstat(fd, &object_info) != 0) {
        ::close(fd);
        diag_fatal("Can't create object file");
    }
    for (int i = 1; i <= state.source_count; ++i) {
        struct stat source_info;
        if (::stat(state.arg_list[i], &source_info) == 0 &&
            source_info.st_dev == object_info.st_dev && source_info.st_ino == object_info.st_ino) {
            ::close(fd);
            if (!existed) ::unlink(name);
            errno = EEXIST;
            diag_fatal("Can't create object file");
        }
    }
    if (S_ISREG(object_info.st_mode) && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        diag_fatal("Can't create object file");
    }
    state.object.attach(fd);
}

void check_object() {
    if (state.object.failed()) diag_fatal("Error writing object file");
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

void open_object_file() {
    build_object_name();
    create_object_file();
}

void emit_byte(std::uint16_t value) {
    ++state.location;
    if (state.pass_number == 1) return;
    if (state.listing_on && state.list_count < 64)
        state.list_bytes[state.list_count++] = static_cast<std::uint8_t>(value);
    state.rec_bytes[state.rec_count++] = static_cast<std::uint8_t>(value);
    // A record never runs on past $FFFF: its bytes would load at $10000.
    if (state.rec_count == 32 || state.location == 0) flush_record();
}

void emit_word(std::uint16_t value) {
    emit_byte(high_byte(value));
    emit_byte(low_byte(value));
}

void flush_record() {
    if (state.pass_number == 1 || state.rec_count == 0) {
        state.rec_address = state.location;
        state.rec_count = 0;
        return;
    }
    write_record('1', state.rec_address, state.rec_bytes, state.rec_count);
    state.rec_address = state.location;
    state.rec_count = 0;
}

void write_end_record() {
    write_record('9', state.entry_point, nullptr, 0);
    // A full disk often shows only here; report it before anything else is printed.
    state.object.flush();
    check_object();
}
