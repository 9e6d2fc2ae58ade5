// Long names: labels of 15, 16, 63 and 64 characters with and without
// "long", OPT LONG part-way through a file in both passes, and the symbol
// table and cross-reference whose name column widens only for a name longer
// than 15 characters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

const std::vector<std::string> quiet = {"nol", "nocre"};

// A name of n characters: "n" and its length, then letters up to n.
std::string name_of(std::size_t n) {
    std::string name = "n" + std::to_string(n) + "_";
    for (char c = 'a'; name.size() < n; c = c == 'z' ? 'a' : static_cast<char>(c + 1))
        name += c;
    return name;
}

// A symbol table row with the name padded to column characters.
std::string row(const std::string &name, int value, std::size_t column) {
    std::string r = name;
    r.resize(column, ' ');
    return r + " " + hex(value, 4, false);
}

TEST(LongNames, SignificantTo15OrWithLongTo63Characters) {
    const std::string n15 = name_of(15), n16 = name_of(16), n63 = name_of(63), n64 = name_of(64);
    const std::vector<e2e_case> cases = {
        {.name = "without long, 16 characters keep 15 and collide",
         .run = {.sources = {{"p.asm", "uart_status_reg nop\nuart_status_reg2 nop\n"}},
                 .options = quiet},
         .out = warning("p.asm", 2, "Label too long") + error("p.asm", 2, "Symbol Redefined") +
                counts(1, 1),
         .status = 1},
        {.name = "without long, a reference of 16 characters finds nothing",
         .run = {.sources = {{"p.asm", n16 + " nop\n fdb " + n16 + "\n"}}, .options = quiet},
         .out = warning("p.asm", 1, "Label too long") + assembling("p.asm") +
                error("p.asm", 2, "symbol Undefined on pass 2") + counts(1, 0),
         .status = 1},
        {.name = "without long, 15 characters",
         .run = {.sources = {{"p.asm", " nop\n" + n15 + " nop\n fdb " + n15 + "\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x00, 0x01}) + s9()}}},
        {.name = "with long, 16 characters are two names",
         .run = {.sources = {{"p.asm", "uart_status_reg nop\nuart_status_reg2 nop\n"
                                       " fdb uart_status_reg2,uart_status_reg\n"}},
                 .options = {"nol", "nocre", "long"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x00, 0x01, 0x00, 0x00}) + s9()}}},
        {.name = "with long, 63 characters",
         .run = {.sources = {{"p.asm", " nop\n" + n63 + " nop\n fdb " + n63 + "\n"}},
                 .options = {"nol", "nocre", "long"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x00, 0x01}) + s9()}}},
        {.name = "with long, 64 characters warn and keep 63",
         .run = {.sources = {{"p.asm", " nop\n" + n64 + " nop\n fdb " + n64.substr(0, 63) + "\n"}},
                 .options = {"nol", "nocre", "long"}},
         .out = warning("p.asm", 2, "Label too long") + assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x00, 0x01}) + s9()}}},
        // Pass 2 starts without long again, so line 1 keeps 15 characters in
        // both passes: its name is n16 less its last character.
        {.name = "OPT LONG from a line on, in both passes",
         .run = {.sources = {{"p.asm", n16 + " nop\n opt long\n" + n16 + " nop\n fdb " + n16 + "," +
                                           n16.substr(0, 15) + "\n"}},
                 .options = quiet},
         .out = warning("p.asm", 1, "Label too long") + assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x00, 0x01, 0x00, 0x00}) + s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

TEST(LongNames, TablesWidenOnlyForANameLongerThan15) {
    const std::string n20 = name_of(20);
    const std::vector<e2e_case> cases = {
        {.name = "names of at most 15 keep the column of 16",
         .run = {.sources = {{"p.asm", name_of(15) + " nop\nb nop\n"}},
                 .options = {"nol", "nocre", "s", "long"}},
         .out = assembling("p.asm") + form_feed + symbol_row("b", 1) + "\n" +
                symbol_row(name_of(15), 0) + "\n" + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01}) + s9()}}},
        // Longest 16: a column of 17. Names in byte order: uart_status_reg
        // is a prefix of uart_status_reg2.
        {.name = "a 16-character name widens the symbol table to 17",
         .run = {.sources = {{"p.asm", "uart_status_reg2 nop\nuart_status_reg nop\nb nop\n"}},
                 .options = {"nol", "nocre", "s", "long"}},
         .out = assembling("p.asm") + form_feed + row("b", 2, 17) + "\n" +
                row("uart_status_reg", 1, 17) + "\n" + row("uart_status_reg2", 0, 17) + "\n" +
                counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x01}) + s9()}}},
        {.name = "names alike in their first 15 characters sort by the rest",
         .run = {.sources = {{"p.asm", "abcdefghijklmnoz nop\nabcdefghijklmnoa nop\n"
                                       "abcdefghijklmnozz nop\n"}},
                 .options = {"nol", "nocre", "s", "long"}},
         .out = assembling("p.asm") + form_feed + row("abcdefghijklmnoa", 1, 18) + "\n" +
                row("abcdefghijklmnoz", 0, 18) + "\n" + row("abcdefghijklmnozz", 2, 18) + "\n" +
                counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x01}) + s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
    // A column of 21: the numbers start at 21 + 7 = 28 on continuation lines
    // too. The definition and eleven uses: ten, then two.
    std::string uses;
    for (int i = 0; i < 11; ++i)
        uses += i == 0 ? n20 : "," + n20;
    e2e::check({.name = "the cross-reference's continuation lines follow the column",
                .run = {.sources = {{"p.asm", n20 + " equ 1\n fcb " + uses + "\n"}},
                        .options = {"nol", "long"}},
                .out = assembling("p.asm") + form_feed + row(n20, 1, 21) +
                       " *0001 0002 0002 0002 0002 0002 0002 0002 0002 0002 \n" +
                       std::string(28, ' ') + "0002 0002 \n" + counts(0, 0),
                .files = {{"p.s19", s1(0, bytes(11, 0x01)) + s9()}}});
}

} // namespace
