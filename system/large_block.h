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
    // size bytes of zeros, with address space kept behind them up to most
    // bytes where the system allows, so that grow can give more in place.
    // Throws std::bad_alloc when there is no room.
    static large_block growable(std::size_t size, std::size_t most);
    // The block becomes size bytes in place, keeping its bytes, the added
    // ones zeros: only those come fresh from the system, which must zero
    // each page (slowly in a virtual machine, and huge pages more slowly).
    // False, and the block as it was, when it was not made growable with
    // room for size, when it would reach the size of a huge page only now
    // (its small pages could not become one), or the system refuses.
    bool grow(std::size_t size);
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
    std::size_t usable_ = 0; // of a growable block, the bytes it may use
    bool growable_ = false;
};

} // namespace sys
