// The run: command line, the two passes over the sources, the closing output
// and the diagnostics through which every other file reports.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "assembler.h"

assembler_state state;
out_stream listing;

namespace {

// Thrown by diag_fatal once the stop is reported; assemble_main ends the run.
struct fatal_stop {};

constexpr int exit_usage = 1;
constexpr int exit_fatal = 255;
// 255 is the fatal stop, and a count of 256 must not read as success.
constexpr int max_error_status = 254;

void print_location_prefix() {
    listing.put("  ");
    listing.put(state.arg_list[state.source_index]);
    listing.put(',');
    listing.put_dec(state.file_line);
    listing.put(":  ");
}

void report_fatal(const char *message, int error_number) {
    // Standard output first, so a merged stream shows the lines in order.
    listing.flush();
    std::string report = std::string("fatal:  perror: ") + std::strerror(error_number) + "\n";
    [[maybe_unused]] ssize_t written = ::write(2, report.data(), report.size());
    listing.put(message);
    listing.put('\n');
    listing.flush();
}

// Index of the first argument that starts with '-', or the argument count.
int option_index(int argc, char **argv) {
    for (int i = 0; i < argc; ++i)
        if (argv[i][0] == '-') return i;
    return argc;
}

void apply_option(const char *word) {
    if (std::strcmp(word, "nol") == 0) {
        state.listing_on = false;
    } else if (std::strcmp(word, "noc") == 0) {
        state.cycles_on = false;
    } else if (std::strcmp(word, "c") == 0) {
        state.cycles_on = true;
    } else if (std::strcmp(word, "s") == 0) {
        state.symtab_on = true;
    } else if (std::strcmp(word, "nocre") == 0) {
        state.xref_on = false;
    } else if (word[0] != '\0') {
        listing.put("\nUnrecognized option on command line\n");
        listing.put("Valid options are:\n");
        diag_fatal("      nol  c  noc  s  nocre\n\n");
    }
}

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
    int sources_end = option_index(state.arg_count, state.arg_list);
    for (int i = 1; i < sources_end; ++i) {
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

bool open_source(const char *name) {
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    source_reader &r = *state.source;
    r.fd = fd;
    r.pos = r.len = 0;
    r.at_end = false;
    return true;
}

void close_source() {
    if (state.source->fd >= 0) ::close(state.source->fd);
    state.source->fd = -1;
}

// Line feed, CR, NUL and 0x1A: the bytes a line read has to look at.
constexpr struct special_bytes {
    bool flag[256] = {};
    constexpr special_bytes() : flag() { flag[0x0A] = flag[0x0D] = flag[0x00] = flag[0x1A] = true; }
    constexpr bool operator[](unsigned char c) const { return flag[c]; }
} special_source_byte;

// Length of the run of plain bytes at from, at most limit. The special bytes
// are all control characters, so eight bytes at a time are first tested for
// any byte below 0x20, and only such words are looked at byte by byte.
std::size_t plain_run(const char *from, std::size_t limit) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    std::size_t i = 0;
    while (i + 8 <= limit) {
        std::uint64_t w;
        std::memcpy(&w, from + i, 8);
        if (((w - ones * 0x20) & ~w & highs) == 0) {
            i += 8;
            continue;
        }
        for (std::size_t end = i + 8; i < end; ++i)
            if (special_source_byte[static_cast<unsigned char>(from[i])]) return i;
    }
    while (i < limit && !special_source_byte[static_cast<unsigned char>(from[i])])
        ++i;
    return i;
}

// Next byte of the source, -1 at the end; CR bytes never come out.
int next_source_byte() {
    source_reader &r = *state.source;
    for (;;) {
        if (r.at_end) return -1;
        if (r.pos == r.len) {
            ssize_t n = ::read(r.fd, r.buf, sizeof r.buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                r.at_end = true;
                return -1;
            }
            r.pos = 0;
            r.len = static_cast<std::size_t>(n);
        }
        char c = r.buf[r.pos++];
        if (c == '\r') continue;
        if (c == 0x1A) {
            r.at_end = true;
            return -1;
        }
        return static_cast<unsigned char>(c);
    }
}

// Reads one line of at most 511 characters, its line feed included, into
// src_line without the line feed. A NUL ends the text and the rest of the
// physical line is dropped. False when the file has nothing more.
bool read_source_line() {
    source_reader &r = *state.source;
    std::size_t n = 0;
    bool got = false;
    while (n < src_line_size - 1) {
        // Plain characters go straight from the buffer; the bytes that need
        // a decision take the path below, one at a time.
        if (!r.at_end && r.pos < r.len) {
            std::size_t room = src_line_size - 1 - n, avail = r.len - r.pos;
            const char *from = r.buf + r.pos;
            std::size_t i = plain_run(from, room < avail ? room : avail);
            std::memcpy(state.src_line + n, from, i);
            if (i > 0) {
                got = true;
                n += i;
                r.pos += i;
                continue;
            }
        }
        int c = next_source_byte();
        if (c < 0) break;
        got = true;
        if (c == '\n') break;
        if (c == 0) {
            while ((c = next_source_byte()) >= 0 && c != '\n') {
            }
            break;
        }
        state.src_line[n++] = static_cast<char>(c);
    }
    state.src_line[n] = '\0';
    state.src_length = n;
    return got;
}

void run_pass(bool announce) {
    state.source_index = 0;
    state.global_line = 0;
    for (int i = 1; i <= state.source_count; ++i) {
        state.source_index = i;
        const char *name = state.arg_list[i];
        if (!open_source(name)) {
            if (state.pass_number == 1) {
                listing.put("as: can't open ");
                listing.put(name);
                listing.put('\n');
            }
            continue;
        }
        if (announce) {
            listing.put("\n  Assembling ");
            listing.put(name);
            listing.put('\n');
        }
        state.file_line = 0;
        state.end_seen = false;
        assemble_file();
        close_source();
    }
}

// Releases what an earlier run in this process left, so runs never carry
// anything over.
void reset_state() {
    release_symbols();
    state.object.discard();
    if (state.fwd_handle >= 0) ::close(state.fwd_handle);
    static source_reader reader;
    if (reader.fd >= 0) ::close(reader.fd);
    reader.fd = -1;
    state.~assembler_state();
    new (&state) assembler_state();
    state.source = &reader;
    listing.attach(1);
}

int run(int argc, char **argv) {
    if (argc < 2) {
        // A program started without even its own name still says how to use it.
        const char *name = argc > 0 && argv[0] != nullptr ? argv[0] : "asm";
        listing.put("Usage:  ");
        listing.put(name);
        listing.put(" [files] [- options]\n");
        listing.put("Example:  ");
        listing.put(name);
        listing.put(" FILE1.ASM FILE2.ASM - nocre nol\n");
        listing.put("Valid options are:  nol  c  noc  s  nocre\n\n");
        return exit_usage;
    }
    state.arg_count = argc;
    state.arg_list = argv;
    init_pass1();

    int first_option = option_index(argc, argv);
    state.listing_on = true;
    state.xref_on = true;
    state.source_count = first_option - 1;
    for (int i = first_option; i < argc; ++i)
        apply_option(i == first_option ? argv[i] + 1 : argv[i]);

    run_pass(false);
    if (state.error_count == 0) {
        ++state.pass_number;
        init_pass2();
        run_pass(true);
        write_end_record();
        if (state.cycles_on) print_cycle_total();
        if (state.symtab_on) {
            listing.put("\f\n");
            print_symbols();
        }
        if (state.xref_on) {
            listing.put("\f\n");
            print_xref();
        }
    }
    listing.put("\n\nNumber of errors ");
    listing.put_dec(state.error_count);
    listing.put("\nNumber of warnings ");
    listing.put_dec(state.warning_count);
    listing.put('\n');
    remove_fwd_file();
    return state.error_count > max_error_status ? max_error_status
                                                : static_cast<int>(state.error_count);
}

// What both passes start from: no counts, the location at 0, no entry point.
void start_pass() {
    state.error_count = 0;
    state.warning_count = 0;
    state.location = 0;
    state.rec_address = 0;
    state.cycle_total = 0;
    state.hide_line = false;
    state.cycle_note_mask = 0;
    state.entry_set = false;
    state.entry_point = 0;
}

} // namespace

int assemble_main(int argc, char **argv) {
    reset_state();
    int status;
    try {
        status = run(argc, argv);
    } catch (const fatal_stop &) {
        status = exit_fatal;
    } catch (const std::bad_alloc &) {
        report_fatal("Out of memory", ENOMEM);
        status = exit_fatal;
    }
    listing.flush();
    // Whatever was written stays in the object file, as at any process exit.
    state.object.close();
    close_source();
    if (state.fwd_handle >= 0) ::close(state.fwd_handle);
    state.fwd_handle = -1;
    return status;
}

void init_pass1() {
    start_pass();
    state.pass_number = 1;
    build_object_name();
    create_object_file();
    open_fwd_file();
    target_init();
}

void init_pass2() {
    start_pass();
    state.rec_count = 0;
    state.list_count = 0;
    rewind_fwd_file();
}

void assemble_file() {
    while (read_source_line()) {
        ++state.global_line;
        ++state.file_line;
        state.show_address = false;
        state.hide_line = false;
        if (split_line()) process_statement();
        if (state.pass_number == 2 && state.listing_on && !state.hide_line) list_line();
        if (state.cycle_note_mask == 3) print_cycle_total();
        state.list_count = 0;
        state.cycle_note_mask = 0;
        state.line_cycles = 0;
        if (state.end_seen) break;
    }
    flush_record();
}

void diag_fatal(const char *message) {
    report_fatal(message, errno);
    throw fatal_stop{};
}

void diag_error(const char *message) {
    print_location_prefix();
    listing.put("Error -> ");
    listing.put(message);
    listing.put('\n');
    ++state.error_count;
}

void diag_warning(const char *message) {
    if (state.pass_number == 2 && !state.listing_on) return;
    print_location_prefix();
    listing.put("Warning --- ");
    listing.put(message);
    listing.put('\n');
    ++state.warning_count;
}

void diag_note(const char *message) {
    if (!state.listing_on || state.pass_number != 2) return;
    listing.put("  NOTE (line ");
    listing.put_dec(state.global_line);
    listing.put("):  ");
    listing.put(message);
    listing.put('\n');
}
