/*
 * Starts a program with its standard output on a pipe and its standard error in a scratch file,
 * and lets the test decide when to read, stop or wait. Output gathers in out_ when one of the two
 * finish calls drains the pipe, so out() is complete only after that.
 */
#include "live_run.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#endif

namespace live {

namespace {

harness::launch how(const std::string &exe, const std::vector<std::string> &args,
                    const std::string &cwd, const std::string &err_path, const options &opts) {
    harness::launch l{.exe = exe, .args = args, .cwd = cwd};
    l.err_path = err_path;
    l.out_pipe = true;
    l.default_signals = true;
    l.file_size_limit = opts.file_size_limit;
    l.out_pipe_nonblocking = opts.nonblocking_output;
    l.timeout_s = 120;
    return l;
}

} // namespace

// capture_ is declared before process_, so the folder exists when the path for standard error is
// made, and is removed after the process has been ended.
run::run(const std::string &exe, const std::vector<std::string> &args, const std::string &cwd,
         const options &opts)
    : process_(how(exe, args, cwd, capture_.file("stderr"), opts)) {}

void run::stop(stops::stop how) {
#ifdef _WIN32
    ADD_FAILURE() << stops::cannot_send(how);
#else
    kill(process_.id(), stops::signal_number(how));
#endif
}

int run::stopped_status(stops::stop how) {
#ifdef _WIN32
    (void)how;
    return -1;
#else
    // For example, SIGTERM, number 15, gives 271.
    return 256 + stops::signal_number(how);
#endif
}

bool run::output_started() const {
    return process_.output_waiting();
}

void run::close_output() {
    process_.close_output();
}

int run::finish() {
    // Reads before waiting, since a program blocked on a full pipe could not end. An empty piece
    // marks the end of the output.
    for (std::string piece = process_.read_output(); !piece.empty(); piece = process_.read_output())
        out_ += piece;
    return process_.wait();
}

int run::finish_unread() {
    int status = process_.wait();
    for (std::string piece = process_.read_output(); !piece.empty(); piece = process_.read_output())
        out_ += piece;
    return status;
}

std::string run::out() const {
    return harness::text_of(out_, "standard output");
}

std::string run::err() const {
    return harness::text_of(capture_.read("stderr"), "standard error");
}

bool wait_until(const std::function<bool()> &condition, int timeout_s) {
    // Counts sleeps, not clock time, so a slow condition stretches the limit. A timeout of 0 still
    // checks once, below.
    for (long waited = 0; waited < timeout_s * 1000L; ++waited) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

} // namespace live
