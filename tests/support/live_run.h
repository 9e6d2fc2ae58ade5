// A run that the test steers while it goes on: its standard output is a pipe
// that the test drains only when it chooses. A run that prints more than the
// pipe and its own buffer hold cannot get past that output until the test
// reads it, so the test knows where the run is without any sleep.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "stops.h"

namespace live {

struct options {
    // RLIMIT_FSIZE for the run, with SIGXFSZ ignored; 0 for none. Only where
    // host::need::file_size_limit is met.
    long file_size_limit = 0;
    // Standard output a pipe whose writer never waits: once it is full,
    // writes to it fail. Only where host::need::nonblocking_pipes is met.
    bool nonblocking_output = false;
};

class run {
  public:
    run(const std::string &exe, const std::vector<std::string> &args, const std::string &cwd,
        const options &opts = {});
    run(const run &) = delete;
    run &operator=(const run &) = delete;

#ifndef _WIN32
    int pid() const {
        return process_.id();
    }
#endif
    // Stops the run from outside, only where stops::cannot_send allows it;
    // finish() then gives stopped_status(how), -1 where none can be sent.
    void stop(stops::stop how);
    static int stopped_status(stops::stop how);
    // True once the run has written to its standard output.
    bool output_started() const;
    // Closes the test's end of the pipe unread: the run's next write to its
    // standard output fails as a write to a broken pipe does.
    void close_output();
    // Reads standard output to its end (unless it was closed) and waits for
    // the run; the status is the exit status, or 256 + the signal that ended
    // it.
    int finish();
    // Waits for the run without reading a byte first, for a run whose output
    // never waits for the test (options::nonblocking_output), then reads
    // what the pipe holds; the status as finish() gives it.
    int finish_unread();
    // Standard output and error as harness::text_of gives them.
    std::string out() const;
    std::string err() const;

  private:
    harness::scratch_dir capture_;
    harness::process process_;
    std::string out_;
};

// Polls condition every millisecond, at most timeout_s seconds; its result.
bool wait_until(const std::function<bool()> &condition, int timeout_s = 30);

} // namespace live
