// A run that the test steers while it goes on: its standard output is a pipe
// that the test drains only when it chooses. A run that prints more than the
// pipe and its own buffer hold cannot get past that output until the test
// reads it, so the test knows where the run is without any sleep.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace live {

struct options {
    // RLIMIT_FSIZE for the run, with SIGXFSZ ignored; 0 for none.
    long file_size_limit = 0;
};

class run {
  public:
    run(const std::string &exe, const std::vector<std::string> &args, const std::string &cwd,
        const options &opts = {});
    ~run();
    run(const run &) = delete;
    run &operator=(const run &) = delete;

    pid_t pid() const { return pid_; }
    // True once the run has written to its standard output.
    bool output_started() const;
    // Reads standard output to its end and waits for the run; the status is
    // the exit status, or 256 + the signal that ended it.
    int finish();
    const std::string &out() const { return out_; }
    std::string err() const;

  private:
    pid_t pid_ = -1;
    int out_fd_ = -1;
    std::string out_;
    std::string err_path_;
    std::string capture_dir_;
};

// Polls condition every millisecond, at most timeout_s seconds; its result.
bool wait_until(const std::function<bool()> &condition, int timeout_s = 30);

} // namespace live
