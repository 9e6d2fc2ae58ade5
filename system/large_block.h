// A large block of memory that a run fills from the start and releases
// whole. Where the system has huge pages, a block of at least huge_size
// bytes is put in them: faulting in a big input's records page by small page
// cost more than reading the input.
#pragma once

#include <cstddef>

namespace sys {

class large_block {
  public:
    static constexpr std::size_t huge_size = std::size_t{1} << 21;

    large_block() = default;
    // Throws std::bad_alloc when there is no room.
    explicit large_block(std::size_t size);
    ~large_block();
    large_block(large_block &&other) noexcept;
    large_block &operator=(large_block &&other) noexcept;
    large_block(const large_block &) = delete;
    large_block &operator=(const large_block &) = delete;

    unsigned char *bytes() const { return bytes_; }
    // Fresh from the system, whose pages come filled with zeros.
    bool zeroed() const { return mapped_ > 0; }

  private:
    void release();

    unsigned char *bytes_ = nullptr;
    std::size_t mapped_ = 0; // 0 when the block came from operator new
};

} // namespace sys
