// The content hash: the same bytes give the same hash however the reads cut
// them, and any one byte changed, a byte added or bytes swapped change it.
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "content_hash.h"

namespace {

// Adds the bytes in calls of piece bytes, the last one shorter when they do not divide evenly.
// piece must not be 0 unless bytes is empty, or the loop would never advance.
std::uint64_t hash_in_pieces(const std::string &bytes, std::size_t piece) {
    sys::content_hash h;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        h.add(bytes.data() + at, bytes.size() - at < piece ? bytes.size() - at : piece);
    return h.value();
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string random_bytes(std::size_t size) {
    std::mt19937 rng(7);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(rng());
    return bytes;
}

TEST(ContentHash, SameBytesInAnyPiecesGiveOneHash) {
    const std::string bytes = random_bytes(1000);
    const std::uint64_t whole = hash_in_pieces(bytes, bytes.size());
    for (std::size_t piece : {1u, 3u, 7u, 31u, 32u, 33u, 64u, 999u})
        EXPECT_EQ(hash_in_pieces(bytes, piece), whole) << "pieces of " << piece;
}

TEST(ContentHash, EveryEditChangesIt) {
    for (std::size_t size : {0u, 1u, 31u, 32u, 33u, 100u, 4096u}) {
        const std::string bytes = random_bytes(size);
        const std::uint64_t original = hash_in_pieces(bytes, 64);
        // Tries at most 16 places spread over the text: 4096 bytes give steps of 257, 31 bytes
        // steps of 2. Size 0 skips the loop and tests only the added zero.
        for (std::size_t at = 0; at < size; at += size / 16 + 1) {
            std::string edited = bytes;
            edited[at] = static_cast<char>(edited[at] ^ 0x20);
            EXPECT_NE(hash_in_pieces(edited, 64), original) << size << " bytes, at " << at;
            // Swapping equal bytes would leave the text, and so its hash, unchanged.
            if (at + 1 < size && bytes[at] != bytes[at + 1]) {
                std::string swapped = bytes;
                std::swap(swapped[at], swapped[at + 1]);
                EXPECT_NE(hash_in_pieces(swapped, 64), original) << size << " swapped at " << at;
            }
        }
        EXPECT_NE(hash_in_pieces(bytes + '\0', 64), original) << size << " and a zero";
    }
}

} // namespace
