// The one in-process runner: a program's entry point called like main, as
// the fuzz targets call it, so that a test can look at the state it leaves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace in_process {

using entry_point = std::function<int(int argc, char **argv)>;

// Calls entry with args (args[0] is the program's name) inside dir, its
// standard output thrown away, and returns its status.
int run(entry_point entry, const harness::scratch_dir &dir, std::vector<std::string> args);

} // namespace in_process
