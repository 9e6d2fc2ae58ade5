// The option words in front of the file names and the values they take.
#include "converter.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint64_t byte_limit = 0xFF;
constexpr std::uint64_t address_limit = 0xFFFFFFFF;
// An image from address 0 to the top of the 32-bit range.
constexpr std::uint64_t size_limit = std::uint64_t{1} << 32;

// A number in decimal, or in hexadecimal behind "0x" or "$", with an
// optional 'k' for 1024 behind it; false when text is anything else or
// above limit.
bool read_number(const char *text, std::uint64_t limit, std::uint64_t &value) {
    unsigned radix = 10;
    if (text[0] == '$') {
        radix = 16;
        text += 1;
    } else if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        radix = 16;
        text += 2;
    }
    value = 0;
    const char *digits = text;
    for (; *text; ++text) {
        int digit = hex_digit_value(*text);
        if (digit < 0 || static_cast<unsigned>(digit) >= radix) break;
        value = value * radix + static_cast<unsigned>(digit);
        // Above the limit is above it however many digits follow.
        if (value > limit) return false;
    }
    if (text == digits) return false;
    if (*text == 'k' || *text == 'K') {
        if (value > limit / 1024) return false;
        value *= 1024;
        ++text;
    }
    return *text == '\0';
}

[[noreturn]] void bad_value(const char *option, const char *text) {
    std::printf("Error:  bad value for %s: %s\n", option, text);
    throw run_stop{status_failure};
}

std::uint64_t number_for(const char *option, const char *text, std::uint64_t limit) {
    std::uint64_t value = 0;
    if (!read_number(text, limit, value)) bad_value(option, text);
    return value;
}

bool is(const char *word, const char *option) {
    return std::strcmp(word, option) == 0;
}

} // namespace

run_kind read_options(int argc, char **argv, image_options &options, int &first_name) {
    int i = 1;
    for (; i < argc; ++i) {
        const char *word = argv[i];
        if (is(word, "--")) {
            ++i;
            break;
        }
        if (is(word, "-h") || is(word, "--help")) return run_kind::help;
        if (is(word, "-V") || is(word, "--version")) return run_kind::version;
        if (is(word, "--ignore-checksums")) {
            options.check_records = false;
            continue;
        }
        bool takes_value =
            is(word, "-o") || is(word, "--fill") || is(word, "--base") || is(word, "--size");
        if (!takes_value) break;
        if (i + 1 == argc) {
            std::printf("Error:  %s needs a value.\n", word);
            throw run_stop{status_failure};
        }
        const char *value = argv[++i];
        if (is(word, "-o")) {
            if (*value == '\0') bad_value(word, value);
            options.output_name = value;
        } else if (is(word, "--fill")) {
            options.fill = static_cast<unsigned char>(number_for(word, value, byte_limit));
        } else if (is(word, "--base")) {
            options.base = static_cast<std::uint32_t>(number_for(word, value, address_limit));
            options.has_base = true;
        } else {
            options.size = number_for(word, value, size_limit);
            options.has_size = true;
        }
    }
    first_name = i;
    return run_kind::convert;
}
