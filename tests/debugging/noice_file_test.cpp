// noi=FILE, read by a reader written from the NoICE command format alone:
// one command a line, DEF NAME VALUE, then FILE NAME, LINE N ADDRESS and
// ENDFILE for each file, numbers hexadecimal without a prefix (the line
// numbers decimal). Every address a shipped example emits maps back to its
// own line, and every DEF gives the symbol table's value.
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"
#include "harness.h"
#include "program_views.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// The defaulted comparison goes by place first and address second, which lets a std::set hold
// these. One source line at two addresses makes two distinct entries.
struct noice_line {
    views::place where;
    int address = 0;
    auto operator<=>(const noice_line &) const = default;
};

// What a debugger takes from the file; every line it cannot take is a
// problem.
struct noice_reading {
    std::map<std::string, int> definitions;
    // Kept in the order read, repeats included, so that a test can notice a line given twice.
    std::vector<noice_line> lines;
    std::vector<std::string> problems;

    // The line an address belongs to: the line of the greatest address at or
    // below it, as a debugger shows the source of a program counter.
    views::place line_at(int address) const {
        // Stays null when the address lies below all lines, and the result is then an empty place.
        // With lines at 0 and 2, address 1 belongs to the line at 0. Of two lines at one address
        // the first read wins, as only a greater address replaces it.
        const noice_line *best = nullptr;
        for (const noice_line &line : lines)
            if (line.address <= address && (best == nullptr || line.address > best->address))
                best = &line;
        return best != nullptr ? best->where : views::place{};
    }
};

// Reads row by row, with two flags saying which commands are allowed at that point. A row that is
// malformed, or well formed but out of place, is recorded as a problem and reading goes on, so a
// test sees all such rows at once.
noice_reading read_noice(const std::string &text) {
    // Each pattern must match a whole row. Hexadecimal numbers take one to four capital digits, so
    // a $ prefix, small letters or a value over FFFF makes the row a problem.
    static const std::regex def(R"(DEF ([A-Za-z_][A-Za-z0-9_]*) ([0-9A-F]{1,4}))");
    static const std::regex file(R"(FILE (.+))");
    static const std::regex line(R"(LINE ([1-9][0-9]*) ([0-9A-F]{1,4}))");
    noice_reading reading;
    std::string open_file;
    // ENDFILE clears in_file, but files_begun stays set for good. A DEF after the first FILE is
    // therefore refused, even between two files.
    bool in_file = false, files_begun = false;
    if (!text.empty() && text.back() != '\n') reading.problems.push_back("no line end at the end");
    for (const std::string &row : harness::lines(text)) {
        std::smatch m;
        if (std::regex_match(row, m, def) && !files_begun) {
            // emplace keeps the first value and reports false for a name already there.
            if (!reading.definitions.emplace(m[1], std::stoi(m[2], nullptr, 16)).second)
                reading.problems.push_back("defined twice: " + row);
        } else if (std::regex_match(row, m, file) && !in_file) {
            open_file = m[1];
            in_file = files_begun = true;
        } else if (std::regex_match(row, m, line) && in_file) {
            reading.lines.push_back(
                {{open_file, std::stoi(m[1])}, static_cast<int>(std::stoul(m[2], nullptr, 16))});
        } else if (row == "ENDFILE" && in_file) {
            in_file = false;
        } else {
            reading.problems.push_back("cannot take: " + row);
        }
    }
    // Catches a file cut short after its last LINE, which no single row would show.
    if (in_file) reading.problems.push_back("no ENDFILE for " + open_file);
    return reading;
}

// Must accept the same names as the DEF pattern in read_noice, because it decides which symbols of
// the listing are expected to have a DEF.
bool noice_name(const std::string &name) {
    return std::regex_match(name, std::regex("[A-Za-z_][A-Za-z0-9_]*"));
}

TEST(NoiceFile, EveryAddressOfTheExamplesMapsBackToItsLine) {
    for (const views::example &example : views::examples()) {
        SCOPED_TRACE(example.name);
        std::vector<std::string> words = example.options;
        words.insert(words.end(), {"s", "noi=prog.noi"});
        e2e::outcome run = e2e::run({.program = example.program,
                                     .sources = example.sources,
                                     .options = words,
                                     .extra = example.extra});
        ASSERT_EQ(run.status, 0) << run.out;
        noice_reading reading = read_noice(run.file("prog.noi"));
        EXPECT_EQ(reading.problems, std::vector<std::string>{});

        // The names a DEF can carry, less the program's predefined ones. Comparing whole maps
        // below catches a missing DEF as well as one too many.
        std::map<std::string, int> symbols;
        for (const auto &[name, value] : views::symbol_table(run.out))
            if (noice_name(name) && !views::predefined(example.program, name))
                symbols[name] = value;
        EXPECT_EQ(reading.definitions, symbols);

        std::vector<views::place> places = views::line_places(example.sources, example.extra);
        std::set<noice_line> listed;
        for (const views::listed_line &line : views::emitting_lines(run.out)) {
            // Fatal, as the [] on the next line does not check its bound.
            ASSERT_LT(static_cast<std::size_t>(line.number), places.size());
            const views::place &where = places[static_cast<std::size_t>(line.number)];
            listed.insert({where, line.address});
            // Each byte is looked up, not only the first: a two-byte line at 2 must answer for 2
            // and for 3. A stray LINE inside another line's bytes would show up here.
            for (std::size_t i = 0; i < line.bytes.size(); ++i)
                EXPECT_EQ(reading.line_at(line.address + static_cast<int>(i)), where)
                    << "address " << std::hex << line.address + static_cast<int>(i);
        }
        // An empty listing would make the loop above check nothing.
        ASSERT_FALSE(listed.empty());
        // As sets the order of the LINE commands does not matter, but repeats vanish too, so the
        // count is compared separately below.
        EXPECT_EQ(std::set<noice_line>(reading.lines.begin(), reading.lines.end()), listed);
        EXPECT_EQ(reading.lines.size(), listed.size()) << "a line given twice";
    }
}

TEST(NoiceFile, Commands) {
    const std::vector<e2e_case> cases = {
        {.name = "an included file has its own lines; names NoICE cannot take are left out",
         .run = {.sources = {{"p.asm", "start nop\n include lib.inc\n.hid equ 3\nx$y equ 4\n"
                                       " fcb 1,2\n end start\n"}},
                 .options = {"nol", "nocre", "noi=p.noi"},
                 .extra = {{"lib.inc", "* a routine\nsub rts\n"}}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", run_of(0, {0x01, 0x39, 0x01, 0x02}) + s9(0)},
                   {"p.noi", "DEF start 0000\nDEF sub 0001\n"
                             "FILE p.asm\nLINE 1 0000\nLINE 5 0002\nENDFILE\n"
                             "FILE lib.inc\nLINE 2 0001\nENDFILE\n"}}},
        {.name = "a file included twice is one file; RMB emits nothing",
         .run = {.sources = {{"p.asm", " org $e000\n include b.inc\n rmb 4\n include b.inc\n"}},
                 .options = {"nol", "nocre", "noi=p.noi"},
                 .extra = {{"b.inc", " fcb $ff\n"}}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0xe000, {0xff}) + s1(0xe005, {0xff}) + s9(0)},
                   {"p.noi", "FILE p.asm\nENDFILE\nFILE b.inc\nLINE 1 E000\nLINE 1 E005\n"
                             "ENDFILE\n"}}},
        {.name = "asm-b leaves its predefined names out",
         .run = {.program = "asm-b",
                 .sources = {{"p.asm", " org $100\nloop nop\n"}},
                 .options = {"nol", "nocre", "noi=p.noi"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0x100, {0x20}) + s9(0)},
                   {"p.noi", "DEF loop 0100\nFILE p.asm\nLINE 2 0100\nENDFILE\n"}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

} // namespace
