// The run: command line, the two passes over the sources, the closing output
// and the diagnostics through which every other file reports.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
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

void init_pass1() {
    start_pass();
    state.pass_number = 1;
    open_object_file();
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
    close_source();
    state.~assembler_state();
    new (&state) assembler_state();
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
    int first_option = option_index(argc, argv);
    state.source_count = first_option - 1;
    init_pass1();

    state.listing_on = true;
    state.xref_on = true;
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
