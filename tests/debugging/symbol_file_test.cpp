// sym=FILE: every symbol as NAME equ $XXXX, sorted by name, d= symbols in
// and asm-b's predefined names out; a program that includes the file sees
// the same values as the symbol table of the run that wrote it.
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"
#include "harness.h"
#include "program_views.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// The symbol file that a symbol table stands for: its rows in its order
// (byte-wise, as std::map orders names), the predefined names left out,
// after an OPT LONG line when a name is longer than 15 characters.
std::string expected_symbol_file(const std::string &program,
                                 const std::map<std::string, int> &table) {
    std::string text;
    bool long_names = false;
    for (const auto &[name, value] : table) {
        if (views::predefined(program, name)) continue;
        char row[128];
        std::snprintf(row, sizeof row, "%s equ $%04X\n", name.c_str(), value);
        text += row;
        long_names = long_names || name.size() > 15;
    }
    // The line goes in front after the whole table has been walked, when all lengths are known: a
    // name of 15 characters doesn't need it, one of 16 does.
    return long_names ? " opt long\n" + text : text;
}

// The file is checked twice: as text against the symbol table printed by the same run, then by
// use, as a second program includes it and puts out its symbols with FDB. A file that looks right
// but can't be read back would pass the first check and fail the second.
TEST(SymbolFile, ReadBackByTheAssemblerGivesTheTablesValues) {
    // Four capital hex digits are required, so a value of another width stops the test at the
    // match in the loop below.
    static const std::regex row(R"(([A-Za-z_.][A-Za-z0-9_.$]*) equ \$([0-9A-F]{4}))");
    for (const views::example &example : views::examples()) {
        SCOPED_TRACE(example.name);
        std::vector<std::string> words = example.options;
        // There is no nocre here, as symbol_table() counts back from a cross-reference at the end.
        // The example's own words stay, d=SLOW among them, since d= symbols belong in the file.
        words.insert(words.end(), {"s", "sym=prog.sym"});
        e2e::outcome written = e2e::run({.program = example.program,
                                         .sources = example.sources,
                                         .options = words,
                                         .extra = example.extra});
        ASSERT_EQ(written.status, 0) << written.out;
        std::map<std::string, int> table = views::symbol_table(written.out);
        ASSERT_FALSE(table.empty());
        const std::string symbols = written.file("prog.sym");
        EXPECT_EQ(symbols, expected_symbol_file(example.program, table));

        // Each symbol read back through include, its value put out by FDB.
        std::string source = " include prog.sym\n";
        bytes values;
        for (const std::string &line : harness::lines(symbols)) {
            std::smatch m;
            // This line defines no symbol, so it gets no FDB; the second run still reads it
            // through the include.
            if (line == " opt long") continue;
            ASSERT_TRUE(std::regex_match(line, m, row)) << line;
            source += " fdb " + m[1].str() + "\n";
            int value = std::stoi(m[2], nullptr, 16);
            // FDB writes the high byte first, so $002A becomes 00 2A.
            values.push_back(static_cast<std::uint8_t>(value >> 8));
            values.push_back(static_cast<std::uint8_t>(value & 0xFF));
        }
        // The equ lines take no bytes, so the FDB words make up the whole object, in the order of
        // the symbol file.
        e2e::outcome read_back = e2e::run({.program = example.program,
                                           .sources = {{"back.asm", source}},
                                           .options = {"nol", "nocre"},
                                           .extra = {{"prog.sym", symbols}}});
        EXPECT_EQ(read_back.status, 0) << read_back.out;
        EXPECT_EQ(read_back.diagnostics, std::vector<std::string>{});
        EXPECT_EQ(srecord::object_bytes(read_back.file("back.s19")), values);
    }
}

TEST(SymbolFile, Rows) {
    const std::string nop_object = "S104000001FA\r\nS9030000FC\r\n";
    // The order follows the character codes: '.' is 2E, 'Z' 5A, '_' 5F and 'a' 61. Values show as
    // 16 bits, so -1 becomes $FFFF, and a d= word without a value gives 1. The asm-b row uses x1
    // and Y2, which merely begin like predefined names and so stay in. The name sixteen_letters_
    // has exactly 16 characters, the shortest that asks for opt long. In the local label row bra
    // stands at 2, so its offset is 1 - 4 = -3, the byte FD.
    const std::vector<e2e_case> cases = {
        {.name = "sorted byte by byte: '.', capitals, '_', small letters",
         .run = {.sources = {{"p.asm", "alpha nop\nZeta equ $1f\n_x equ -1\n.dot equ 2\n"}},
                 .options = {"nol", "nocre", "sym=p.sym"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", nop_object},
                   {"p.sym", ".dot equ $0002\nZeta equ $001F\n_x equ $FFFF\nalpha equ $0000\n"}}},
        {.name = "symbols of d= words are in it",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"nol", "nocre", "d=DEBUG", "d=LEVEL=$2a", "sym=p.sym"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", nop_object}, {"p.sym", "DEBUG equ $0001\nLEVEL equ $002A\n"}}},
        {.name = "asm-b leaves its predefined names out",
         .run = {.program = "asm-b",
                 .sources = {{"p.asm", "x1 equ 5\nY2 equ $ff\n"}},
                 .options = {"nol", "nocre", "sym=p.sym"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", "S9030000FC\r\n"}, {"p.sym", "Y2 equ $00FF\nx1 equ $0005\n"}}},
        {.name = "a name longer than 15 characters puts opt long first",
         .run = {.sources = {{"p.asm", " opt long\nshort nop\nsixteen_letters_ equ 7\n"}},
                 .options = {"nol", "nocre", "sym=p.sym"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", nop_object},
                   {"p.sym", " opt long\nshort equ $0000\nsixteen_letters_ equ $0007\n"}}},
        {.name = "local labels are left out",
         .run = {.sources = {{"p.asm", "start nop\n1$ nop\n bra 1$\n"}},
                 .options = {"nol", "nocre", "sym=p.sym"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", run_of(0, {0x01, 0x01, 0x20, 0xfd}) + s9(0)},
                   {"p.sym", "start equ $0000\n"}}},
        {.name = "a program without symbols gives an empty file",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"nol", "nocre", "sym=p.sym"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", nop_object}, {"p.sym", ""}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

} // namespace
