// The moves of a large block; making and releasing one is the system's
// (system_posix.cpp, system_windows.cpp).
#include "large_block.h"

#include <utility>

namespace sys {

large_block::~large_block() {
    release();
}

large_block::large_block(large_block &&other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), mapped_(std::exchange(other.mapped_, 0)),
      usable_(std::exchange(other.usable_, 0)), growable_(std::exchange(other.growable_, false)) {}

large_block &large_block::operator=(large_block &&other) noexcept {
    if (this != &other) {
        release();
        bytes_ = std::exchange(other.bytes_, nullptr);
        mapped_ = std::exchange(other.mapped_, 0);
        usable_ = std::exchange(other.usable_, 0);
        growable_ = std::exchange(other.growable_, false);
    }
    return *this;
}

} // namespace sys
