// Strings in FCB lists: each character one byte, the backslash escapes, the
// errors of an unclosed string and an unknown escape; FCC keeps its own rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "expect.h"

namespace {

using namespace expect;

struct string_case {
    std::string operand;
    bytes code;
};

TEST(Strings, EachCharacterAndEscapeIsOneByte) {
    const std::vector<string_case> cases = {
        {.operand = "\"AB\"", .code = {0x41, 0x42}},
        {.operand = "\"\"", .code = {}},
        {.operand = "\"\",\"\"", .code = {}},
        {.operand = "\"a b;c\"", .code = {0x61, 0x20, 0x62, 0x3B, 0x63}},
        {.operand = "\"a,b\",'c", .code = {0x61, 0x2C, 0x62, 0x63}},
        {.operand = "1,\"x\",2", .code = {1, 0x78, 2}},
        {.operand = "\"x\", \"y\"", .code = {0x78, 0x79}},
        {.operand = "\"'\"", .code = {0x27}},
        {.operand = "'\"", .code = {0x22}},
        {.operand = "\"\\n\\r\\t\\0\"", .code = {10, 13, 9, 0}},
        {.operand = "\"\\\\\\\"\"", .code = {0x5C, 0x22}},
        {.operand = "\"\\x41\\x7f\\xFF\\x00\\xaB\"", .code = {0x41, 0x7F, 0xFF, 0x00, 0xAB}},
        {.operand = "\"\\x414\"", .code = {0x41, 0x34}},
        {.operand = "\"\xe9\"", .code = {0xE9}},
        // A blank after the string ends the list: the rest is comment.
        {.operand = "\"a\" \"b\"", .code = {0x61}},
        {.operand = "\"a\";\"b\"", .code = {0x61}},
    };
    for (const string_case &c : cases) {
        // A NOP behind the line shows that it emitted no more bytes.
        bytes code = c.code;
        code.push_back(0x01);
        e2e::check({.name = c.operand.c_str(),
                    .run = {.sources = {{"p.asm", " fcb " + c.operand + "\n nop\n"}},
                            .options = {"nol", "nocre"}},
                    .out = assembling("p.asm") + counts(0, 0),
                    .files = {{"p.s19", s1(0, code) + s9()}}});
    }
}

struct string_error {
    std::string operand;
    std::string message;
};

TEST(Strings, Errors) {
    const std::vector<string_error> cases = {
        {"\"ab", "Missing closing quote"},
        {"\"", "Missing closing quote"},
        {"1,\"ab", "Missing closing quote"},
        {"\"ab\\\"", "Missing closing quote"},
        {"\"ab\\", "Missing closing quote"},
        {"\"\\q\"", "Unknown escape"},
        {"\"\\N\"", "Unknown escape"},
        {"\"\\X41\"", "Unknown escape"},
        {"\"\\x4\"", "Unknown escape"},
        {"\"\\xg1\"", "Unknown escape"},
        {"\"\\x", "Unknown escape"},
        {"\"\\ \"", "Unknown escape"},
        {"\"ab\"c", "Improper character in expression"},
        {"\"ab\"+1", "Improper character in expression"},
        {"1+\"ab\"", "Missing or unidentifiable operand "},
    };
    for (const string_error &c : cases)
        e2e::check({.name = c.operand.c_str(),
                    .run = {.sources = {{"p.asm", " nop\n fcb " + c.operand + "\n"}},
                            .options = {"nol", "nocre"}},
                    .out = error("p.asm", 2, c.message) + counts(1, 0),
                    .status = 1});
}

// Only FCB reads strings: FDB still refuses one, FCC takes any delimiter and
// no escapes.
TEST(Strings, FdbAndFccUnchanged) {
    e2e::check({.name = "fdb \"ab\"",
                .run = {.sources = {{"p.asm", " fdb \"ab\"\n"}}, .options = {"nol", "nocre"}},
                .out = error("p.asm", 1, "Missing or unidentifiable operand ") + counts(1, 0),
                .status = 1});
    e2e::check(
        {.name = "fcc",
         .run = {.sources = {{"p.asm", " fcc \"a\\nb\"\n fcc /\"x\"/\n fcc \"\\\"\n"}},
                 .options = {"nol", "nocre"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x61, 0x5C, 0x6E, 0x62, 0x22, 0x78, 0x22, 0x5C}) + s9()}}});
}

// A string lists like any FCB line: six bytes on the line, the rest on
// continuation lines.
TEST(Strings, ListedWithContinuationLines) {
    const std::string line = " fcb \"Hello, world\\n\",0";
    const bytes code = {'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', 10, 0};
    e2e::check({.name = "Hello, world",
                .run = {.sources = {{"p.asm", line + "\n"}}, .options = {"nocre"}},
                .out = assembling("p.asm") + list(1, 0, code, line) + counts(0, 0),
                .files = {{"p.s19", s1(0, code) + s9()}}});
}

} // namespace
