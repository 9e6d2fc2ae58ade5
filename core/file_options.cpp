// The option words about a program's files and symbols: i=DIR (a folder to
// look for included files in), d=NAME[=VALUE] (a symbol defined before
// pass 1) and noskip (skipped lines left out of the listing). The words that
// name output files are output_files.cpp's.
#include <cstring>
#include <string>

#include "assembler.h"

namespace {

bool starts_with(const char *word, const char *start) {
    return std::strncmp(word, start, std::strlen(start)) == 0;
}

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// A number as a source writes one: decimal, $hex, @octal or %binary, with
// an optional '-' before it, wrapping modulo 65536 as a source's numbers do.
bool parse_number(const char *text, std::uint16_t &value) {
    bool negative = *text == '-';
    if (negative) ++text;
    int radix = 10;
    switch (*text) {
    case '$': radix = 16; break;
    case '@': radix = 8; break;
    case '%': radix = 2; break;
    default: break;
    }
    if (radix != 10) ++text;
    if (*text == '\0') return false;
    std::uint16_t v = 0;
    for (; *text != '\0'; ++text) {
        int d = digit_value(*text);
        if (d >= radix) return false;
        v = static_cast<std::uint16_t>(v * radix + d);
    }
    value = negative ? static_cast<std::uint16_t>(0 - v) : v;
    return true;
}

// d=NAME or d=NAME=VALUE: NAME as a label would define it, before the first
// line; the table then shows it defined on line 0.
void define_from_command_line(const char *word) {
    const char *name = word + 2;
    const char *equals = std::strchr(name, '=');
    std::size_t length =
        equals != nullptr ? static_cast<std::size_t>(equals - name) : std::strlen(name);
    bool valid = length > 0 && length < label_size && is_symbol_start(name[0]);
    for (std::size_t i = 0; valid && i < length; ++i)
        valid = is_symbol_char(name[i]);
    if (!valid) diag_fatal((std::string("Illegal symbol name in option word ") + word).c_str());
    std::uint16_t value = 1;
    if (equals != nullptr && !parse_number(equals + 1, value))
        diag_fatal((std::string("Not a number in option word ") + word).c_str());
    // Room behind the name for the look-up's reads.
    char padded[label_size + 16] = {};
    std::memcpy(padded, name, length);
    if (find_symbol(padded, length) != nullptr) {
        diag_option_error(word, "Symbol Redefined");
        return;
    }
    define_symbol(padded, value);
}

} // namespace

bool apply_file_option(const char *word) {
    if (std::strcmp(word, "noskip") == 0) {
        state.list_skipped = false;
    } else if (starts_with(word, "i=")) {
        state.source.include_folders.emplace_back(word + 2);
    } else if (starts_with(word, "d=")) {
        define_from_command_line(word);
    } else {
        return false;
    }
    return true;
}
