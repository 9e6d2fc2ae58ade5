// Every message of a run: in the fixed form among the listing lines on
// standard output or, with "gnu", in the GNU form on standard error. One
// function for each kind of message, and each of them alone chooses the form.
#pragma once

#include <cstdint>

// Thrown by diag_fatal once the stop is reported; the run ends where it is
// caught.
struct fatal_stop {};

// A run's diagnostics start with nothing held; at its end they are written.
void start_diagnostics();
void flush_diagnostics();

// Writes out the listing and the diagnostics. A write that failed on either
// stream, for any reason but a closed pipe (a reader such as head took all
// it wanted), is a fatal stop, reported on standard error.
void finish_output();

// About the line being read, naming its file and its line in that file. A
// diagnostic counts where it is shown.
void diag_error(const char *message);
void diag_warning(const char *message);
void diag_note(const char *message);
// An error about an earlier line of the innermost file.
void diag_error_on_line(std::int64_t line, const char *message);

// A source that cannot be opened: an error of the run, not of a line.
// system_error: why the system refused it, 0 when it is no regular file.
void diag_unopened_source(const char *name, int system_error);

// An option word that cannot be applied: an error of the run, not of a line.
void diag_option_error(const char *word, const char *message);

// An option word the program does not know stops the run.
[[noreturn]] void diag_unknown_option(const char *word);

// system_error: the error number of the system call that failed, 0 for none.
[[noreturn]] void diag_fatal(const char *message, int system_error = 0);
// The report of diag_fatal alone, for a stop already under way.
void report_fatal(const char *message, int system_error);

// Pass 1 is over. Its GNU-form lines are written when it failed, as pass 2
// will not run to give them again, and forgotten otherwise.
void end_held_diagnostics(bool pass_failed);
