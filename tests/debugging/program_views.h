// What a test knows of a program without the files under test: the lines,
// symbol table and cross-reference of its listing as printed, and where
// each line of the listing stands in its file, worked out from the sources
// themselves by following their include lines.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "e2e.h"

namespace views {

// A listing line that shows an address and bytes (at most the 64 that a
// listing shows), and its cycle field, 0 when empty. The lines of a macro's
// expansion stand at the number of its call.
struct listed_line {
    int number = 0; // counted over all files
    int address = 0;
    std::vector<int> bytes;
    int cycles = 0;
};

std::vector<listed_line> emitting_lines(const std::string &out);

// The symbol table that "s" prints, name -> value.
std::map<std::string, int> symbol_table(const std::string &out);

// The cross-reference, name -> its line numbers, the definition first.
std::map<std::string, std::vector<int>> cross_reference(const std::string &out);

struct place {
    std::string file;
    int line = 0;
    bool operator==(const place &) const = default;
    auto operator<=>(const place &) const = default;
};

// The place of every line a run reads, by its number over all files from 1
// (place 0 is empty): the named sources in order, each included file's lines
// in place of its include line (found beside the including file), up to the
// END that ends a named source.
std::vector<place> line_places(const std::vector<e2e::file> &named,
                               const std::vector<e2e::file> &others);

// A shipped example as a run is given it: its sources, the files it
// includes, and the option words it needs.
struct example {
    const char *name;
    std::string program;
    std::vector<e2e::file> sources;
    std::vector<e2e::file> extra;
    std::vector<std::string> options;
};

std::vector<example> examples();

// asm-b's predefined names, which no file the assemblers write for the
// program names.
bool predefined(const std::string &program, const std::string &name);

} // namespace views
