// The names of the hidden temporaries. Both kinds are hidden and hold
// neither ".s19" nor ".bin", so that no pattern for sources, objects or
// images picks them up.
#include "temporary_names.h"

#include <cstring>

namespace sys {

namespace {

constexpr char object_prefix[] = ".asm-";
constexpr char image_prefix[] = ".srec-bin-";
constexpr std::size_t random_chars = 10;
constexpr char name_chars[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Different in every process and every call; a clash is still possible, and
// the exclusive creation then asks for another name.
std::uint64_t next_random(std::uint64_t entropy) {
    static std::uint64_t seed = 0;
    if (seed == 0) seed = entropy | 1;
    std::uint64_t z = (seed += 0x9E3779B97F4A7C15u);
    z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9u;
    z = (z ^ z >> 27) * 0x94D049BB133111EBu;
    return z ^ z >> 31;
}

bool all_digits(const char *p, const char *end) {
    if (p == end) return false;
    for (; p != end; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

} // namespace

std::string temporary_name(const std::string &folder, temporary_kind kind, std::uint64_t process,
                           std::uint64_t entropy) {
    if (kind == temporary_kind::assembler) {
        // The process number and a counter: unique among the runs of a
        // machine.
        static unsigned serial = 0;
        return folder + object_prefix + std::to_string(process) + "-" + std::to_string(serial++);
    }
    std::string name = folder + image_prefix;
    std::uint64_t bits = next_random(entropy ^ process << 44);
    for (std::size_t i = 0; i < random_chars; ++i, bits /= 36)
        name += name_chars[bits % 36];
    return name;
}

bool is_temporary_name(const char *name) {
    std::size_t size = std::strlen(name);
    const char *end = name + size;
    constexpr std::size_t object_start = sizeof object_prefix - 1;
    if (std::strncmp(name, object_prefix, object_start) == 0) {
        const char *dash = std::strchr(name + object_start, '-');
        return dash != nullptr && all_digits(name + object_start, dash) &&
               all_digits(dash + 1, end);
    }
    constexpr std::size_t image_start = sizeof image_prefix - 1;
    return std::strncmp(name, image_prefix, image_start) == 0 &&
           size == image_start + random_chars &&
           std::strspn(name + image_start, name_chars) == random_chars;
}

} // namespace sys
