// Shared set-up of the in-process fuzz targets: every run happens in one
// private scratch folder, named by full paths, with standard output thrown
// away. The current folder stays as it was, so that a fuzzer's relative
// corpus and output folders keep their meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the scratch folder on first use; on POSIX systems the named outputs
// start as links to /dev/null. The folder goes, with everything in it, when
// the process ends.
void make_scratch(const char *const *outputs);

// The full path of name in the scratch folder.
std::string scratch_path(const char *name);

// Replaces the scratch input file with the given bytes.
void write_input(const char *name, const std::uint8_t *data, std::size_t size);
