// The run: the command line, the two passes over the sources and the
// closing output.
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#include "assembler.h"
#include "system.h"

assembler_state state;
out_stream listing;

namespace {

constexpr int exit_usage = 1;
constexpr int exit_fatal = 255;
// 255 is the fatal stop, and a count of 256 must not read as success.
constexpr int max_error_status = 254;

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
    } else if (std::strcmp(word, "long") == 0) {
        state.long_on_command_line = true;
    } else if (std::strcmp(word, "noexp") == 0) {
        state.list_expansions = false;
    } else if (std::strcmp(word, "prec") == 0) {
        state.precedence_chosen = state.precedence_on = true;
    } else if (std::strcmp(word, "precwarn") == 0) {
        state.precedence_warn = true;
    } else if (std::strcmp(word, "gnu") == 0) {
        // Taken before the run began.
    } else if (word[0] != '\0' && !is_output_option(word) && !apply_file_option(word)) {
        diag_unknown_option(word);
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
    state.precedence_on = state.precedence_chosen;
}

void init_pass1() {
    start_pass();
    state.pass_number = 1;
    open_object_file();
    open_fwd_file();
    target_init();
    state.predefined_symbols = state.symbols.size();
}

void init_pass2() {
    start_pass();
    // Only OPT turns the cross-reference on after the command line, never
    // off, and pass 2 takes pass 1's branches, so it meets the same OPT
    // lines: the table is printed exactly when it is on here. It and the
    // map file are all that read the uses.
    state.uses_kept = state.xref_on || !state.map_file_name.empty();
    state.rec_count = 0;
    state.list_count = 0;
    rewind_fwd_file();
    rewind_line_cuts();
    state.keep_lines = state.lines.wanted;
}

// One line of the innermost file or expansion. An expansion's lines list
// under the line number of its call.
void assemble_line() {
    if (!state.line_expanded) ++state.global_line;
    ++state.line_serial;
    state.show_address = false;
    state.hide_line = false;
    state.addressing_form = nullptr;
    state.forced_long_form = false;
    if (state.keep_lines) start_line_record();
    // The row is found here, above both the line's fields and the
    // conditionals, so that neither of them calls the other.
    state.line_skipped =
        !state.defining_macro && in_skipped_branch() && skip_line(quiet_mnemonic_row());
    if (state.defining_macro) {
        if (state.source.line_too_long) diag_warning("Line too long");
        take_definition_line();
    } else if (state.line_skipped) {
        note_skipped_line();
    } else {
        if (state.source.line_too_long) diag_warning("Line too long");
        if (split_line()) process_statement();
    }
    if (state.keep_lines) end_line_record();
    if (state.host != nullptr) state.host->line_done();
    if (state.pass_number == 2 && state.listing_on && !state.hide_line &&
        (state.list_skipped || !state.line_skipped) &&
        (state.list_expansions || !state.line_expanded))
        list_line();
    if (state.cycle_note_mask == 3) print_cycle_total();
    state.list_count = 0;
    state.cycle_note_mask = 0;
    state.line_cycles = 0;
}

// The innermost file ends, or an included one of them: what it left open is
// an error, and the stretch it was included from comes back.
void end_file() {
    end_file_conditions();
    end_file_macros();
    bool included = state.source.open.size() > 1;
    close_source();
    if (included) leave_stretch_scope();
}

// The next line of the innermost file or of an expansion above it; each
// expansion that has no line left ends.
bool read_next_line() {
    while (expansion_is_innermost()) {
        state.line_expanded = next_expanded_line();
        if (state.line_expanded) return true;
        end_expansion();
    }
    state.line_expanded = false;
    return read_source_line();
}

// A named source and the files it includes, which an include line opens
// above it. END in any of them, or in an expansion, ends the named source.
void assemble_named_source() {
    start_named_source_stretch();
    for (;;) {
        if (read_next_line()) {
            assemble_line();
            if (!state.end_seen) continue;
            for (;;) {
                abandon_expansions();
                if (state.source.open.size() == 1) break;
                end_file();
            }
        }
        bool named = state.source.open.size() == 1;
        end_file();
        if (named) break;
    }
    flush_record();
}

void run_pass(bool announce) {
    state.source_index = 0;
    state.global_line = 0;
    state.line_serial = 0;
    state.stretch_count = 0;
    state.long_names = state.long_on_command_line;
    start_source_pass();
    start_conditions();
    start_macros();
    for (int i = 1; i <= state.source_count; ++i) {
        state.source_index = i;
        const char *name = state.arg_list[i];
        if (!open_named_source(name)) {
            if (state.pass_number == 2) diag_fatal("Source file changed during assembly");
            diag_unopened_source(name, errno);
            continue;
        }
        if (announce) {
            listing.put("\n  Assembling ");
            listing.put(name);
            listing.put('\n');
        }
        state.end_seen = false;
        assemble_named_source();
    }
}

// Releases what an earlier run in this process left, so runs never carry
// anything over. A run with a host prints nothing: its listing is discarded.
void reset_state(memory_host *host) {
    release_symbols();
    state.object.discard();
    if (state.fwd_handle != sys::no_file) sys::close_file(state.fwd_handle);
    forget_line_cuts();
    close_all_sources();
    state.~assembler_state();
    // Default-initialised, not value-initialised: each member starts as its
    // declaration says, and the buffers, which are filled before they are
    // read, are not zeroed, so that a small run never touches their pages.
    new (&state) assembler_state;
    state.host = host;
    if (host != nullptr)
        listing.attach(sys::no_file);
    else
        listing.attach_standard(sys::standard_output());
    start_diagnostics();
}

void print_help() {
    const char *name = state.program_name;
    listing.put("Usage:  ");
    listing.put(name);
    listing.put(" FILE... [- OPTION...]\n"
                "Assembles the source files, in order, into an S-record object file named\n"
                "after the first one (prog.asm gives prog.s19, unless o= names it) and\n"
                "prints a listing on standard output. The exit status is the number of\n"
                "errors (at most 254), or 255 after a fatal stop.\n"
                "\n"
                "Option words, after a lone '-' (case-sensitive):\n"
                "  nol    no listing\n"
                "  c      count cycles\n"
                "  noc    do not count cycles\n"
                "  s      print the symbol table\n"
                "  nocre  no cross-reference\n"
                "  gnu    diagnostics on standard error as FILE:LINE: error: MESSAGE\n"
                "  noskip leave the lines that conditions skip out of the listing\n"
                "  noexp  list a macro's call without the lines of its expansion\n"
                "  long   labels and symbols keep 63 characters, not 15\n"
                "  i=DIR  look for included files in DIR too (after the including\n"
                "         file's folder; several i= words are searched in order)\n"
                "  d=NAME[=VALUE]\n"
                "         define the symbol NAME as VALUE (1 without one) before pass 1\n"
                "  dep=FILE\n"
                "         write a make rule of the object's sources and included\n"
                "         files to FILE when the run succeeds\n"
                "  prec   operators ranked as in C, not read strictly left to right\n"
                "  precwarn  warn where ranking the operators would change a value\n"
                "  o=FILE name the object file FILE\n"
                "  sym=FILE\n"
                "         write the symbols to FILE as EQU lines that a source can include\n"
                "  noi=FILE\n"
                "         write the symbols and each line's address to FILE as NoICE\n"
                "         debugger commands\n"
                "  map=FILE\n"
                "         write every line's address and bytes, the symbols and their\n"
                "         uses, and the warnings to FILE as JSON\n"
                "\n"
                "  -h, --help     print this help and exit\n"
                "  -V, --version  print the version and exit\n"
                "  --lsp          serve the Language Server Protocol to an editor on\n"
                "                 standard input and output\n"
                "\n"
                "The manual: " MANUAL_PREFIX);
    listing.put(name);
    listing.put(MANUAL_SUFFIX "\n");
}

// --help and --version answer alone, before anything of a run is prepared.
bool answered_alone(int argc, char **argv) {
    if (argc != 2) return false;
    std::string_view word = argv[1];
    if (word == "--help" || word == "-h") {
        print_help();
        return true;
    }
    if (word == "--version" || word == "-V") {
        listing.put(state.program_name);
        listing.put(" " TOOLS_VERSION "\n"
                    "Copyright (c) the crosstools authors; MIT licence, no warranty\n");
        return true;
    }
    return false;
}

// "gnu" changes how every diagnostic is written, so it counts wherever it
// stands among the option words and before anything can fail.
bool gnu_requested(int first_option, int argc, char **argv) {
    for (int i = first_option; i < argc; ++i)
        if (std::strcmp(i == first_option ? argv[i] + 1 : argv[i], "gnu") == 0) return true;
    return false;
}

void print_usage(int argc, char **argv) {
    // A program started without even its own name still says how to use it.
    const char *name = argc > 0 && argv[0] != nullptr ? argv[0] : "asm";
    listing.put("Usage:  ");
    listing.put(name);
    listing.put(" [files] [- options]\n        ");
    listing.put(name);
    listing.put(" --lsp\n");
    listing.put("Example:  ");
    listing.put(name);
    listing.put(" FILE1.ASM FILE2.ASM - nocre nol\n");
    listing.put("Valid options are:  nol  c  noc  s  nocre  gnu  noskip  prec  precwarn\n"
                "                    noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE\n"
                "                    o=FILE  sym=FILE  noi=FILE  map=FILE\n\n");
}

int run(int argc, char **argv) {
    if (argc < 2) {
        print_usage(argc, argv);
        return exit_usage;
    }
    if (answered_alone(argc, argv)) return 0;
    // Option words without a source would name the object after themselves
    // ("-nol.s19").
    if (argv[1][0] == '-') {
        print_usage(argc, argv);
        return exit_usage;
    }
    state.arg_count = argc;
    state.arg_list = argv;
    int first_option = option_index(argc, argv);
    state.source_count = first_option - 1;
    state.gnu_form = gnu_requested(first_option, argc, argv);
    take_output_names(first_option, argc, argv);
    name_object_file();
    check_output_names();
    init_pass1();

    state.listing_on = true;
    state.xref_on = true;
    for (int i = first_option; i < argc; ++i)
        apply_option(i == first_option ? argv[i] + 1 : argv[i]);

    run_pass(false);
    end_held_diagnostics(state.error_count != 0);
    if (state.error_count == 0) {
        ++state.pass_number;
        init_pass2();
        run_pass(true);
        // What only the passes need goes before the tables are sorted.
        forget_line_cuts();
        forget_symbol_index();
        // Only a run without errors puts its outputs in place, once all else
        // is written; a failed one leaves an earlier object as it was, so
        // make sees it older than the sources.
        if (state.error_count == 0) {
            write_end_record();
            // A run with a host writes no file.
            if (state.host == nullptr) write_output_files();
        }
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

int assemble_main(int argc, char **argv, const char *program_name, memory_host *host) {
    reset_state(host);
    state.program_name = program_name;
    int status;
    try {
        status = run(argc, argv);
        finish_output();
        // The commit comes last: a run stopped before it leaves the folder
        // as it was, and one that has committed ends with its own status.
        if (status == 0 && state.host == nullptr) commit_outputs();
    } catch (const fatal_stop &) {
        status = exit_fatal;
    } catch (const std::bad_alloc &) {
        report_fatal("Out of memory", ENOMEM);
        status = exit_fatal;
    }
    listing.flush();
    flush_diagnostics();
    // A failed run leaves no output of its own.
    discard_outputs();
    close_all_sources();
    if (state.fwd_handle != sys::no_file) sys::close_file(state.fwd_handle);
    state.fwd_handle = sys::no_file;
    forget_line_cuts();
    return status;
}
