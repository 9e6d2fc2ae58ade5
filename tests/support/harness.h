// Running programs: a scratch folder, a program started in a folder with
// its output and exit status captured, and the outside tools the tests use.
// e2e.h builds the end-to-end runs of the project's programs on these.
//
// One call starts every program, on POSIX systems with fork and exec, on
// Windows with CreateProcess. The programs' standard output and error are
// text, whose lines end as the system ends them: a line feed on POSIX, CR LF
// on Windows. Each run's streams are checked for the system's line ends and
// handed to the test with plain line feeds, so that one expected text holds
// for both systems (object files and images are bytes, and keep CR LF on
// both).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace harness {

struct run_result {
    int status = -1; // exit status (Windows: the whole exit code), or 256 + signal when killed
    std::string out; // standard output
    std::string err; // standard error
};

// A program's status when the harness ended it at its timeout: on POSIX the
// SIGALRM it was started with ends it, on Windows the harness terminates it
// with the same number.
constexpr int timed_out = 256 + 14;

// A scratch folder that is removed with everything in it at destruction.
class scratch_dir {
  public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir &) = delete;
    scratch_dir &operator=(const scratch_dir &) = delete;

    const std::string &path() const { return work_; }
    std::string file(const std::string &name) const { return work_ + "/" + name; }
    void write(const std::string &name, const std::string &bytes) const;
    std::string read(const std::string &name) const;
    bool exists(const std::string &name) const;
    // A file from an earlier run, dated long ago, so that a test can tell
    // whether a later run touched it: keeps_earlier_date is true while the
    // file is there, a regular file, and still carries that date.
    void write_earlier(const std::string &name, const std::string &bytes) const;
    bool keeps_earlier_date(const std::string &name) const;
    std::vector<std::string> entries() const; // sorted names in the folder

  private:
    std::string base_;
    std::string work_;
};

// Full path of a program built beside the tests (build/asm-a and so on; on
// Windows build\asm-a.exe).
std::string program(const std::string &name);

// Full path of an outside tool found on PATH (vim, groff, objcopy), or ""
// when there is none.
std::string find_tool(const std::string &name);

// Runs program with args (argv[0] is the program's path) in cwd, killed
// after timeout_s seconds. stdin is the null device unless stdin_bytes is
// given. Safe to call from several threads at once.
run_result run(const std::string &exe, const std::vector<std::string> &args, const std::string &cwd,
               const std::string *stdin_bytes = nullptr, int timeout_s = 60);

// The same with all three standard streams closed (on Windows: no standard
// handles at all); the status alone.
int run_without_streams(const std::string &exe, const std::vector<std::string> &args,
                        const std::string &cwd);

// How a program is started: its command line, folder and standard streams.
struct launch {
    std::string exe;
    std::vector<std::string> args = {};
    std::string cwd = {};
    std::string in_path = {};  // standard input; "" for the null device
    std::string out_path = {}; // standard output, unless out_pipe
    std::string err_path = {}; // standard error
    bool out_pipe = false;     // standard output into a pipe the caller reads
    bool in_pipe = false;      // standard input from a pipe the caller writes, in_path unused
    // POSIX: that pipe never blocks its writer: a write to it when it is full
    // fails (host::need::nonblocking_pipes).
    bool out_pipe_nonblocking = false;
    bool no_streams = false; // all three closed, the paths unused
    // POSIX: the signals that stop a run, and PIPE, as a shell leaves them:
    // at their default, none held.
    bool default_signals = false;
    long file_size_limit = 0; // POSIX: RLIMIT_FSIZE, with SIGXFSZ ignored; 0 for none
    int timeout_s = 60;
};

// A started program. Ending the object ends the program if it still runs.
class process {
  public:
    explicit process(const launch &how);
    ~process();
    process(const process &) = delete;
    process &operator=(const process &) = delete;

#ifndef _WIN32
    // For signals sent to it.
    int id() const {
        return pid_;
    }
#endif
    // With out_pipe: true once output waits in the pipe; the next bytes of
    // the output, "" at its end; and the pipe closed, so that the program's
    // next write to it fails as a write to a broken pipe does.
    bool output_waiting() const;
    std::string read_output();
    void close_output();
    // With in_pipe: bytes to the program's standard input (false when the
    // program no longer reads it), and the pipe closed, so that the program
    // reads the end of its input.
    bool write_input(const std::string &bytes);
    void close_input();
    // Waits for the end: the exit status, or 256 + the signal that ended it.
    int wait();

  private:
#ifdef _WIN32
    void *process_ = nullptr;
    void *timer_ = nullptr;
    void *out_pipe_ = nullptr;
    void *in_pipe_ = nullptr;
#else
    int pid_ = -1;
    int out_pipe_ = -1;
    int in_pipe_ = -1;
#endif
    int status_ = -1;
    bool ended_ = false;
};

// A program's standard output or error as the test compares it: every line
// end of the system (see above) as a plain line feed. A line feed that a
// Windows run wrote without its CR fails the test that ran it.
std::string text_of(const std::string &written, const char *stream);

// The bytes of a file, empty when it cannot be read.
std::string read_file(const std::string &path);

// Splits text at '\n' (the pieces keep no line end).
std::vector<std::string> lines(const std::string &text);

// A path for the file system calls from the UTF-8 text the tests write names
// in, and back.
std::filesystem::path fs_path(const std::string &utf8);
std::string utf8(const std::filesystem::path &path);

// The time a file was last written, in nanoseconds since 1970 (a link's
// own), and setting it to whole seconds since 1970.
std::int64_t modified_ns(const std::string &path);
bool set_modified(const std::string &path, std::int64_t seconds);

// The number of names a file has.
int link_count(const std::string &path);

} // namespace harness
