// The content hash: four independent lanes, each taking one word of every
// 32-byte block with a multiply and a rotation, so the work of one word
// overlaps the next and the hash keeps pace with memory.
#include "content_hash.h"

#include <cstring>

namespace sys {

namespace {

constexpr std::uint64_t prime_1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t prime_2 = 0xC2B2AE3D27D4EB4Fu;

std::uint64_t rotate_left(std::uint64_t v, int bits) {
    return v << bits | v >> (64 - bits);
}

std::uint64_t mix_word(std::uint64_t lane, std::uint64_t word) {
    return rotate_left(lane + word * prime_2, 31) * prime_1;
}

std::uint64_t word_at(const unsigned char *p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

std::uint64_t avalanche(std::uint64_t h) {
    h ^= h >> 33;
    h *= prime_2;
    h ^= h >> 29;
    h *= prime_1;
    return h ^ h >> 32;
}

} // namespace

void content_hash::add_blocks(const unsigned char *bytes, std::size_t blocks) {
    std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (; blocks > 0; --blocks, bytes += block) {
        a = mix_word(a, word_at(bytes));
        b = mix_word(b, word_at(bytes + 8));
        c = mix_word(c, word_at(bytes + 16));
        d = mix_word(d, word_at(bytes + 24));
    }
    lanes_[0] = a;
    lanes_[1] = b;
    lanes_[2] = c;
    lanes_[3] = d;
}

void content_hash::add(const void *bytes, std::size_t size) {
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    size_ += size;
    if (pending_size_ > 0) {
        std::size_t taken = block - pending_size_ < size ? block - pending_size_ : size;
        std::memcpy(pending_ + pending_size_, p, taken);
        pending_size_ += taken;
        p += taken;
        size -= taken;
        if (pending_size_ < block) return;
        add_blocks(pending_, 1);
        pending_size_ = 0;
    }
    add_blocks(p, size / block);
    p += size / block * block;
    pending_size_ = size % block;
    std::memcpy(pending_, p, pending_size_);
}

std::uint64_t content_hash::value() const {
    std::uint64_t h = rotate_left(lanes_[0], 1) + rotate_left(lanes_[1], 7) +
                      rotate_left(lanes_[2], 12) + rotate_left(lanes_[3], 18);
    for (std::uint64_t lane : lanes_)
        h = (h ^ mix_word(0, lane)) * prime_1;
    // The bytes of the last, partial block, each in its place, and the size,
    // so that a file and the same file with zeros appended differ.
    for (std::size_t i = 0; i < pending_size_; ++i)
        h = rotate_left(h ^ pending_[i] * prime_2, 11) * prime_1;
    return avalanche(h ^ size_);
}

} // namespace sys
