// Running programs: a scratch folder, a program started in a folder with
// its output and exit status captured, and the outside tools the tests use.
// e2e.h builds the end-to-end runs of the project's programs on these.
#pragma once

#include <string>
#include <vector>

namespace harness {

struct run_result {
    int status = -1; // exit status, or 256 + signal number when killed
    std::string out; // standard output
    std::string err; // standard error
};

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

// Full path of a program built beside the tests (build/asm-a and so on).
std::string program(const std::string &name);

// Full path of an outside tool found on PATH (vim, groff, objcopy), or ""
// when there is none.
std::string find_tool(const std::string &name);

// Runs program with args (argv[0] is the program's path) in cwd, killed
// after timeout_s seconds. stdin is /dev/null unless stdin_bytes is given.
// Safe to call from several threads at once.
run_result run(const std::string &exe, const std::vector<std::string> &args, const std::string &cwd,
               const std::string *stdin_bytes = nullptr, int timeout_s = 60);

// The bytes of a file, empty when it cannot be read.
std::string read_file(const std::string &path);

// Splits text at '\n' (the pieces keep no line end).
std::vector<std::string> lines(const std::string &text);

} // namespace harness
