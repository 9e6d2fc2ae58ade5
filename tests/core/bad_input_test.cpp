// Hostile sources: whatever the bytes, the run ends in order, with the
// documented messages, and its counts agree with what it printed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

std::string repeat(const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// A linear congruential step modulo 2^32, carried in the caller's seed, so a fixed start gives the
// same sequence on each run. The low eight bits are dropped because in such a generator they
// repeat after at most 256 steps, which would show in the small remainders taken from the result.
std::uint32_t next_random(std::uint32_t &seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

// No crash, nothing on the error stream, the exit status from the closing
// count, and (with the listing off) that count equal to the errors printed.
void expect_orderly_end(const std::string &name, const std::string &source,
                        const std::vector<std::string> &options) {
    SCOPED_TRACE(name);
    e2e::outcome r = e2e::run("asm-a", source, options);
    EXPECT_EQ(r.err, "");
    const std::string marker = "\n\nNumber of errors ";
    // Searched from the end, since a listing printed earlier may contain the same words; atoi then
    // reads the digits right after the marker.
    std::size_t at = r.out.rfind(marker);
    ASSERT_NE(at, std::string::npos) << r.out.substr(0, 2000);
    int errors = std::atoi(r.out.c_str() + at + marker.size());
    EXPECT_EQ(r.status, errors > 254 ? 254 : errors);
    // Callers that turn the listing off must put nol first, as only the first option is looked at;
    // options must not be empty.
    if (options[0] == "nol") {
        EXPECT_EQ(std::count_if(r.diagnostics.begin(), r.diagnostics.end(),
                                [](const std::string &d) {
                                    return d.find(":  Error -> ") != std::string::npos;
                                }),
                  errors);
    }
    // Only a run without errors leaves an object.
    const std::vector<std::string> left = errors == 0 ? std::vector<std::string>{"p.asm", "p.s19"}
                                                      : std::vector<std::string>{"p.asm"};
    EXPECT_EQ(r.entries(), left);
}

// One generator feeds the three sources in turn, so changing the size of an earlier one changes
// the later ones too.
TEST(BadInput, GarbageEndsInOrder) {
    std::uint32_t seed = 7;
    std::string bytes, printable, tokens;
    for (int i = 0; i < 65536; ++i)
        bytes += static_cast<char>(next_random(seed));
    const std::string charset = "0123456789abcxyzXY_.$%@#*'<>+-/&|^,;: \t\n()[]";
    for (int i = 0; i < 65536; ++i)
        printable += charset[next_random(seed) % charset.size()];
    const std::vector<std::string> words = {"ldaa", "fdb",  "fcb", "equ", "org", "bra", "jsr",
                                            "clr",  "rmb",  "zmb", "nop", "x",   "lab", "#",
                                            "'",    "$ff",  "%",   "*",   "-",   ",",   "<",
                                            ">",    "fill", "fcc", "/",   "ldx", "end", "0"};
    for (int line = 0; line < 3000; ++line) {
        // Zero to five words a line; a blank follows only about one word in three, so many run
        // together, as ldaa and # into ldaa#.
        int n = static_cast<int>(next_random(seed) % 6);
        for (int w = 0; w < n; ++w) {
            tokens += words[next_random(seed) % words.size()];
            if (next_random(seed) % 3 == 0) tokens += ' ';
        }
        tokens += '\n';
    }
    for (const std::string *source : {&bytes, &printable, &tokens}) {
        expect_orderly_end("garbage", *source, {"nol", "s"});
        expect_orderly_end("garbage listed", *source, {"s", "c"});
    }
}

TEST(BadInput, EveryByteInAnOperand) {
    std::string terms, constants;
    bytes constant_bytes;
    for (int b = 1; b < 256; ++b) {
        // A line feed would end the line, a carriage return is dropped and 0x1A ends the file, so
        // none of them can stand as an operand. Zero is left out by the loop, as it ends the text
        // of its line.
        if (b == '\n' || b == '\r' || b == 0x1A) continue;
        std::string c(1, static_cast<char>(b));
        // For + this gives the operands +, ++ and 1+2: the byte alone, doubled, and between two
        // digits.
        terms += " fdb " + c + "\n ldaa " + c + c + "\n fcb 1" + c + "2\n";
        constants += " fdb '" + c + "\n";
        // Character constants are sign-extended to 16 bits and stored high byte first: 0x41
        // becomes 00 41, 0x80 becomes FF 80.
        std::uint16_t v = b < 128 ? b : 0xFF00 | b;
        constant_bytes.push_back(v >> 8);
        constant_bytes.push_back(v & 0xFF);
    }
    expect_orderly_end("every byte as a term", terms, {"nol", "nocre"});
    expect_orderly_end("every byte as a term, listed", terms, {"nocre"});
    e2e::check({.name = "every byte as a character constant",
                .run = {.sources = {{"p.asm", constants}}, .options = {"nol", "nocre"}},
                .out = assembling("p.asm") + counts(0, 0),
                .files = {{"p.s19", run_of(0, constant_bytes) + s9()}}});
}

// Names, lines and expressions far past ordinary lengths. 251 ones added give 0xFB; 1 less 250
// ones is -249, which wraps to 0xFF07 in 16 bits. Taken from left to right, the mixed chain goes
// 3, 0, 0, 0, 0, 0, 8 and 1.
TEST(BadInput, LongNamesLongLinesAndLongChains) {
    // The warnings appear in the output while counts expects zero of them, because with nol a
    // warning is printed but not counted.
    const std::vector<e2e_case> cases = {
        {.name = "a 510-character label and a 500-character name",
         .run = {.sources = {{"p.asm",
                              std::string(510, 'a') + "\n fdb " + std::string(500, 'b') + "\n"}},
                 .options = {"nol", "nocre"}},
         .out = warning("p.asm", 1, "Label too long") + assembling("p.asm") +
                error("p.asm", 2, "symbol Undefined on pass 2") + counts(1, 0),
         .status = 1},
        {.name = "a 100000-character line is one line, cut",
         .run = {.sources = {{"p.asm", std::string(100000, 'a')}}, .options = {"nol", "nocre"}},
         .out = warning("p.asm", 1, "Line too long") + warning("p.asm", 1, "Label too long") +
                assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s9()}}},
        {.name = "250 additions",
         .run = {.sources = {{"p.asm", " fdb " + repeat("1+", 250) + "1\n"}},
                 .options = {"nol", "nocre"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x00, 0xFB}) + s9()}}},
        {.name = "250 subtractions",
         .run = {.sources = {{"p.asm", " fdb " + repeat("1-", 250) + "1\n"}},
                 .options = {"nol", "nocre"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0xFF, 0x07}) + s9()}}},
        {.name = "every operator in one chain",
         .run = {.sources = {{"p.asm", " fdb 1+2-3*4/5%6&7|8^9\n"}}, .options = {"nol", "nocre"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x00, 0x01}) + s9()}}},
        {.name = "500 hash signs",
         .run = {.sources = {{"p.asm", " fdb " + std::string(500, '#') + "5\n"}},
                 .options = {"nol", "nocre"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x00, 0x05}) + s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

TEST(BadInput, ThousandsOfSymbols) {
    const int n = 5000;
    std::string source, table;
    char name[16];
    // Defined from the highest number down, so the table, which is sorted by name, comes out in
    // the reverse of definition order: s04999 is at address 0 and s00000 at 4999.
    for (int i = n - 1; i >= 0; --i) {
        std::snprintf(name, sizeof name, "s%05d", i);
        source += std::string(name) + " nop\n";
    }
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "s%05d", i);
        table += symbol_row(name, static_cast<std::uint16_t>(n - 1 - i)) + "\n";
    }
    e2e::check({.name = "5000 labels defined in descending order",
                .run = {.sources = {{"p.asm", source}}, .options = {"nol", "s", "nocre"}},
                .out = assembling("p.asm") + form_feed + table + counts(0, 0),
                .files = {{"p.s19", run_of(0, bytes(n, 0x01)) + s9()}}});
}

// Addresses run on from file to file, yet each file ends its own record, so file i contributes an
// S1 record with the single byte 01 at address i. The object is named after the first source,
// f0000.asm.
TEST(BadInput, TwoThousandSourceFiles) {
    const int n = 2000;
    e2e_case c{.name = "2000 files", .run = {.options = {"nol", "nocre"}}, .out = ""};
    std::string object;
    char name[16];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "f%04d.asm", i);
        c.run.sources.push_back({name, " nop\n"});
        c.out += assembling(name);
        object += s1(static_cast<std::uint16_t>(i), {0x01});
    }
    c.out += counts(0, 0);
    c.files.push_back({"f0000.s19", object + s9()});
    e2e::check(c);
}

} // namespace
