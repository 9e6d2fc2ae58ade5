/*
 * Converts columns between the client's units and bytes, cuts a text into lines, and maps file
 * URIs to paths and back. Both column functions walk the line from its start in steps given by
 * sequence_size, so they count malformed UTF-8 alike; with the utf8 encoding they only clamp to
 * the line's length. Nothing here keeps state between calls.
 */
#include "text_positions.h"

#include <cctype>
#include <filesystem>

namespace lsp {

namespace {

// The bytes of the UTF-8 sequence that starts with lead, and its UTF-16
// units; a byte that starts no sequence counts as one of each.
void sequence_size(unsigned char lead, std::size_t &bytes, std::size_t &units) {
    units = 1;
    // Lead 0xC3 gives 2 bytes and 1 unit; 0xF0 gives 4 bytes and 2 units, a surrogate pair. A
    // stray 0x80 gives 1 and 1, so the callers' loops always move on.
    if (lead < 0xC0 || lead >= 0xF8) {
        bytes = 1;
    } else if (lead < 0xE0) {
        bytes = 2;
    } else if (lead < 0xF0) {
        bytes = 3;
    } else {
        bytes = 4;
        units = 2;
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_drive_path(const std::string &path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

} // namespace

std::size_t byte_column(std::string_view line, std::size_t units, position_encoding encoding) {
    if (encoding == position_encoding::utf8) return units < line.size() ? units : line.size();
    std::size_t pos = 0, counted = 0;
    // A column inside a surrogate pair comes out after the character: with 'a' and then a 4-byte
    // character, column 2 gives byte 5.
    while (pos < line.size() && counted < units) {
        std::size_t bytes, step;
        sequence_size(static_cast<unsigned char>(line[pos]), bytes, step);
        pos += bytes;
        counted += step;
    }
    // A sequence cut off by the line's end can carry pos past it.
    return pos < line.size() ? pos : line.size();
}

std::size_t unit_column(std::string_view line, std::size_t bytes, position_encoding encoding) {
    if (bytes > line.size()) bytes = line.size();
    if (encoding == position_encoding::utf8) return bytes;
    std::size_t pos = 0, units = 0;
    while (pos < bytes) {
        std::size_t size, step;
        sequence_size(static_cast<unsigned char>(line[pos]), size, step);
        pos += size;
        units += step;
    }
    return units;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    // The views point into text, which must outlive them. There is one line more than there are
    // line feeds: "a\n" gives "a" and "", and empty text gives one empty line.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = text.find('\n', start);
        std::string_view line =
            text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) return lines;
        start = lf + 1;
    }
}

std::string path_of_uri(const std::string &uri) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return {};
    std::string path;
    for (std::size_t i = scheme.size(); i < uri.size(); ++i) {
        // "%3A" gives 3 * 16 + 10 = 58, a colon; a '%' without two hex digits after it is kept as
        // it is.
        if (uri[i] == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 &&
            hex_value(uri[i + 2]) >= 0) {
            path += static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    // "/c:/a.asm" is the drive's path on Windows.
    if (path.size() >= 3 && path[0] == '/' && is_drive_path(path.substr(1))) path.erase(0, 1);
    return path;
}

std::string uri_of_path(const std::string &path) {
    std::string uri = "file://";
    std::string generic = path;
    for (char &c : generic)
        if (c == '\\') c = '/';
    if (is_drive_path(generic)) uri += '/';
    const char *hex = "0123456789ABCDEF";
    for (char c : generic) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += hex[u >> 4];
            uri += hex[u & 15];
        }
    }
    return uri;
}

std::string file_key(const std::string &path) {
    // Works on the spelling alone, without the disk: "C:/src/../a.asm" gives "c:/a.asm", and
    // symbolic links are not followed.
    std::string key = std::filesystem::path(path).lexically_normal().generic_string();
    // Editors write a drive's letter in either case.
    if (is_drive_path(key))
        key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    return key;
}

} // namespace lsp
