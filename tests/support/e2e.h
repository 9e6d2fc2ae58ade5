// The one end-to-end runner: a program run on source files in a fresh
// folder, and everything the run did - exit status, standard output and
// error, the diagnostics, and every file, folder and link it left behind.
// e2e_case and check() hold a whole run against output worked out by hand.
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace harness {
class scratch_dir;
}

namespace e2e {

// Paths are relative to the run's folder and separate folders with '/'; on
// Windows a backslash separates them as well.
struct file {
    std::string path;
    std::string bytes;
};

struct link {
    std::string path;
    std::string target;
};

// What a run is given. The command line is the names of the sources, then
// a lone "-" and the option words when there are any, then args. A test
// about the command line itself puts its files in extra and writes the
// whole command line in args. Before the run the folders are made, then the
// files, the earlier outputs and the links, with the folders on their way.
struct job {
    std::string program = "asm-a"; // built beside the tests: asm-a, asm-b or srec-bin
    std::vector<file> sources = {};
    std::vector<std::string> options = {};
    std::vector<std::string> args = {};
    std::vector<file> extra = {}; // written, never named
    // Outputs of an earlier run, dated long ago, so that the outcome tells
    // whether this run touched them.
    std::vector<file> earlier = {};
    std::vector<std::string> dirs = {};
    std::vector<link> links = {}; // symbolic links: none on Windows (cannot_set_up says so)
    // Second names of files written before: path, then the file it names.
    std::vector<link> hard_links = {};
    std::string cwd = {}; // subfolder to run in, made when missing
    // A command the program runs through (a fault injector, a shell that
    // sets a limit): its words, then the program's path and its arguments.
    // "@DIR@" in a word stands for the full path of the run's folder.
    std::vector<std::string> through = {};
};

// Why the system cannot make the folder that j describes or run through its
// command, or nullptr when it can: a test skips with this reason.
const char *cannot_set_up(const job &j);

struct outcome {
    int status = -1; // exit status, or 256 + signal number when killed
    std::string out;
    std::string err;
    std::vector<std::string> diagnostics;     // the error, warning and note lines of out
    std::map<std::string, std::string> files; // every file left, path -> bytes
    std::set<std::string> dirs;               // every folder left
    std::map<std::string, std::string> links; // every link left, path -> target
    std::map<std::string, int> name_counts;   // every file left, path -> its number of names
    std::map<std::string, int> permissions;   // every file left, path -> its permission bits
    std::set<std::string> earlier_dated;      // earlier outputs still regular files of their date

    // The bytes of a file left behind, "" when there is none.
    std::string file(const std::string &path) const;
    bool has(const std::string &path) const;
    // Every path left, sorted; folders end in '/'.
    std::vector<std::string> entries() const;
    // True when the earlier output at path is still the file it was, by its
    // date (its bytes are in files).
    bool keeps_earlier(const std::string &path) const;
};

outcome run(const job &j);

// For a test that starts the run itself (a run steered while it goes on, a
// file held open meanwhile): the folder of j made in dir, and what dir holds
// afterwards as an outcome records it, the run's fields left empty and the
// earlier outputs of j judged by their date.
void set_up(const harness::scratch_dir &dir, const job &j);
outcome contents(const harness::scratch_dir &dir, const job &j = {});

// A path as the outcome records it: on Windows with '/' for every '\\'.
std::string entry_path(const std::string &path);

// The common case: one source, p.asm (its object file is p.s19).
outcome run(const std::string &program, const std::string &source,
            const std::vector<std::string> &options);

// The diagnostic lines of output text, in order: "  file,line:  Error -> ",
// "  file,line:  Warning --- " and "  NOTE (line n):  " lines.
std::vector<std::string> diagnostics(const std::string &out);

// The lines after the first "  Assembling" line up to the first empty line
// or form feed: in a run with the listing on, the listing of the first file.
std::vector<std::string> listing_lines(const std::string &out);

// A whole run and what it must do.
struct e2e_case {
    const char *name;
    job run;
    std::string out;      // exact standard output; "@PROG@" stands for the program's path
    std::string err = {}; // exact standard error
    int status = 0;
    // The files the run must leave besides its inputs, which must stay as
    // they were (the earlier outputs with their date, the links as links);
    // nothing else may be left in the folder. A file here at the name of an
    // input, an earlier output or a link replaces it.
    std::vector<file> files = {};
};

// Runs the case and checks status, output, error stream and the whole folder
// afterwards; the outcome, for what a test checks beyond.
outcome check(const e2e_case &c);

// Shows the name when a parameterised case fails.
void PrintTo(const e2e_case &c, std::ostream *os);

} // namespace e2e
