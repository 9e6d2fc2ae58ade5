// The one in-process runner: a program's entry point called like main, as
// the fuzz targets call it, so that a test can look at the state it leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace in_process {

using entry_point = std::function<int(int argc, char **argv)>;

// Calls entry with args (args[0] is the program's name) inside dir, its
// standard output thrown away, and returns its status.
int run(entry_point entry, const harness::scratch_dir &dir, std::vector<std::string> args);

// What this process holds open, to compare before and after in-process runs:
// on POSIX the number of its descriptors; on Windows, whose handles Wine does
// not count, the files of dir that cannot be opened unshared because a
// handle to them is open.
std::string held_open(const harness::scratch_dir &dir);

// A new file for writing, as the system handle the core's output streams
// take (and close); -1 when it cannot be made.
std::intptr_t open_for_writing(const std::string &path);

// Standard error into a new file while the object lives: the runtime's
// descriptor 2 and, on Windows, the system's standard error handle too.
class standard_error_into {
  public:
    explicit standard_error_into(const std::string &path);
    ~standard_error_into();
    standard_error_into(const standard_error_into &) = delete;
    standard_error_into &operator=(const standard_error_into &) = delete;
    bool redirected() const { return file_ >= 0; }

  private:
    int file_;
    int saved_ = -1;
};

} // namespace in_process
