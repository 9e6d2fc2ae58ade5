// Shared set-up of the in-process fuzz targets: every run happens in one
// private scratch folder, with standard output thrown away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Enters the scratch folder on first use; on POSIX systems the named outputs
// are links to /dev/null so that inputs asking for huge images cost no disk.
// The folder goes, with everything in it, when the process ends.
void enter_scratch(const char *const *outputs);

// Replaces the scratch input file with the given bytes.
void write_input(const char *name, const std::uint8_t *data, std::size_t size);
