// The names of the hidden temporaries, the same on every system: a sweep
// knows them by name alone.
#pragma once

#include <cstdint>
#include <string>

#include "system.h"

namespace sys {

// The hidden name of a new temporary of kind in folder (which ends in its
// separator, or is empty). process is the process number; entropy varies
// from process to process and seeds the random names once.
std::string temporary_name(const std::string &folder, temporary_kind kind, std::uint64_t process,
                           std::uint64_t entropy);

// A name that temporary_name gives, of either kind, and that a sweep may
// therefore remove.
bool is_temporary_name(const char *name);

} // namespace sys
