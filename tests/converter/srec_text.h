// Builders for S-record text and expected images, written from the record
// layout alone, so the expectations do not lean on the converter's code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "srecord.h"

namespace srec {

using srecord::record;

inline const std::string end_record = "S9030000FC";

// n bytes that differ from their neighbours and from other seeds' bytes.
std::string pattern(std::size_t n, unsigned seed);

inline std::string ff(std::size_t n) {
    return std::string(n, '\xFF');
}

// The lines joined, each ended with CR LF as the assemblers write them.
std::string dos_file(const std::vector<std::string> &lines);

// The flat image of non-overlapping blocks: from the lowest address to the
// end of the highest block, holes 0xFF.
std::string image_of(std::vector<std::pair<std::uint32_t, std::string>> blocks);

} // namespace srec
