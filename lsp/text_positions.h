// Places in a document as the protocol gives them (a line and a column in
// UTF-16 code units or, where the client chose it, in UTF-8 bytes) and as
// the assembler sees them (a line and a byte column), and file names as the
// protocol's file URIs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

enum class position_encoding { utf16, utf8 };

// The byte column of a column in the encoding's units; past the end of the
// line, its end.
std::size_t byte_column(std::string_view line, std::size_t units, position_encoding encoding);
// The column in the encoding's units of a byte column.
std::size_t unit_column(std::string_view line, std::size_t bytes, position_encoding encoding);

// The lines of a document's text, without their line ends (LF or CR LF).
std::vector<std::string_view> split_lines(std::string_view text);

// A file URI's path ("file:///home/a.asm" gives "/home/a.asm", on Windows
// "file:///c%3A/a.asm" gives "c:/a.asm"); "" for any other URI.
std::string path_of_uri(const std::string &uri);
std::string uri_of_path(const std::string &path);
// The name a path is known by, so that two spellings of one file meet:
// folders "." and ".." taken out, '/' between folders, a drive's letter in
// lower case.
std::string file_key(const std::string &path);

} // namespace lsp
