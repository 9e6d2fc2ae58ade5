// A 64-bit hash of a stream of bytes, taken piece by piece as they are read:
// the same bytes give the same hash however they are cut into pieces. It
// tells a file's content from an edited one at little more than the cost of
// reading it; it is no defence against someone who wants a collision.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sys {

class content_hash {
  public:
    void add(const void *bytes, std::size_t size);
    // The hash of every byte added so far; more bytes may follow.
    std::uint64_t value() const;
    std::uint64_t size() const { return size_; }

  private:
    static constexpr std::size_t block = 32; // four lanes of eight bytes
    void add_blocks(const unsigned char *bytes, std::size_t blocks);

    std::uint64_t lanes_[4] = {0x9E3779B185EBCA87u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                               0x85EBCA77C2B2AE63u};
    unsigned char pending_[block] = {}; // the start of a block not yet whole
    std::size_t pending_size_ = 0;
    std::uint64_t size_ = 0;
};

} // namespace sys
