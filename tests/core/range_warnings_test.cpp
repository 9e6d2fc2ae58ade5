// "Value truncated" wherever an operand does not fit its field, on both
// targets: each row is one statement at the edge of its field, with the bytes
// worked out by hand (the low bits still go out) and the warnings it gives.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "srecord.h"

namespace {

struct edge_row {
    const char *statement;
    const char *code; // hex bytes
    int warnings;     // "Value truncated" on this line
};

std::vector<std::uint8_t> hex_bytes(const std::string &text) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    for (std::string cell; in >> cell;)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(cell, nullptr, 16)));
    return bytes;
}

bool ends_with(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The rows as one program, a statement a line. With the listing on, pass 1
// and pass 2 each give every warning, counted once; with gnu each comes
// once, on standard error. The object holds every row's bytes.
void check_edges(const char *program, const std::vector<edge_row> &rows) {
    std::string source, gnu;
    std::vector<std::string> fixed;
    std::vector<std::uint8_t> object;
    int total = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const edge_row &row = rows[i];
        const std::string line = std::to_string(i + 1);
        source += std::string(" ") + row.statement + "\n";
        for (int n = 0; n < row.warnings; ++n) {
            fixed.push_back("  p.asm," + line + ":  Warning --- Value truncated");
            gnu += "p.asm:" + line + ": warning: Value truncated\n";
        }
        total += row.warnings;
        const std::vector<std::uint8_t> code = hex_bytes(row.code);
        object.insert(object.end(), code.begin(), code.end());
    }
    const std::string count = "\nNumber of warnings " + std::to_string(total) + "\n";

    e2e::outcome listed = e2e::run(program, source, {"nocre"});
    EXPECT_EQ(listed.status, 0) << listed.out;
    const std::size_t pass2 = listed.out.find("\n  Assembling p.asm\n");
    ASSERT_NE(pass2, std::string::npos) << listed.out;
    EXPECT_EQ(e2e::diagnostics(listed.out.substr(0, pass2)), fixed);
    EXPECT_EQ(e2e::diagnostics(listed.out.substr(pass2)), fixed);
    EXPECT_TRUE(ends_with(listed.out, count)) << listed.out;
    EXPECT_EQ(srecord::object_bytes(listed.file("p.s19")), object);

    e2e::outcome gnu_run = e2e::run(program, source, {"gnu", "nol", "nocre"});
    EXPECT_EQ(gnu_run.status, 0);
    EXPECT_EQ(gnu_run.err, gnu);
    EXPECT_TRUE(ends_with(gnu_run.out, count)) << gnu_run.out;
    EXPECT_EQ(srecord::object_bytes(gnu_run.file("p.s19")), object);
}

// A byte field takes -32768 to 255, as FCB always has; '<' asks for the low
// byte of any value.
TEST(RangeWarnings, TargetAImmediateBytesAndFill) {
    check_edges("asm-a", {
                             {"ldaa #255", "86 FF", 0},
                             {"ldaa #256", "86 00", 1},
                             {"ldaa #$1ff", "86 FF", 1},
                             {"ldab #-1", "C6 FF", 0},
                             {"ldab #-32768", "C6 00", 0},
                             {"adda #32767", "8B FF", 1},
                             {"adda #$ff80", "8B 80", 0},
                             {"cmpa #<$1ff", "81 FF", 0},
                             {"suba #<$7fff", "80 FF", 0},
                             // Fields of 16 bits, and '<' forcing the direct form.
                             {"ldx #$ffff", "CE FF FF", 0},
                             {"ldaa <$1234", "96 34", 0},
                             {"fill 255,1", "FF", 0},
                             {"fill 256,2", "00 00", 1},
                             {"fill $1ff,2", "FF FF", 1},
                             {"fill -32768,1", "00", 0},
                             {"fill $7fff,1", "FF", 1},
                             {"fill <$1ab,1", "AB", 0},
                             {"fcb 256,<$1ff,-1", "00 FF FF", 1},
                         });
}

TEST(RangeWarnings, TargetBBytesAddressesAndJumps) {
    check_edges("asm-b", {
                             // immediate bytes
                             {"lda #255", "E8 FF", 0},
                             {"lda #256", "E8 00", 1},
                             {"add #-32768", "EA 00", 0},
                             {"add #$7fff", "EA FF", 1},
                             {"lda #<$1ff", "E8 FF", 0},
                             // direct addresses
                             {"sta 255", "F9 FF", 0},
                             {"sta 256", "F9 00", 1},
                             {"sta 300", "F9 2C", 1},
                             {"lda -1", "F8 FF", 0},
                             {"lda $180", "F8 80", 1}, // its low byte has a short form; no matter
                             {"sta <$1ff", "F9 FF", 0},
                             {"inc $100", "FE 00", 1},
                             // bit-instruction addresses
                             {"bset 3,255", "DB FF", 0},
                             {"bset 3,$1ff", "DB FF", 1},
                             {"bclr 0,-1", "D0 FF", 0},
                             {"bclr 0,<$180", "D0 80", 0},
                             {"brset 0,256,*", "C8 00 FD", 1},
                             {"brclr 7,$ff80,*", "C7 80 FD", 0},
                             // both bytes of MVI, the byte of LDXI and LDYI
                             {"mvi 255,255", "B0 FF FF", 0},
                             {"mvi $123,$456", "B0 23 56", 2},
                             {"mvi 256,-1", "B0 00 FF", 1},
                             {"mvi -32768,256", "B0 00 00", 1},
                             {"mvi <$1ff,<$1ff", "B0 FF FF", 0},
                             {"ldxi #255", "B0 80 FF", 0},
                             {"ldxi #$1ff", "B0 80 FF", 1},
                             {"ldyi -32768", "B0 81 00", 0},
                             {"ldyi #<$1ff", "B0 81 FF", 0},
                             // 12-bit targets, unsigned
                             {"jmp 0", "90 00", 0},
                             {"jmp $fff", "9F FF", 0},
                             {"jmp $1000", "90 00", 1},
                             {"jmp $1234", "92 34", 1},
                             {"jsr $f000", "80 00", 1},
                             {"jsr $ffff", "8F FF", 1},
                             {"jsr <$1000", "80 00", 1}, // a jump has no low byte to ask for
                         });
}

// Pass 1 puts 0 for a name not yet defined. A byte field, as FCB, checks the
// value at hand in each pass; a jump target that refers forward is checked
// in pass 2 only, so label-1 never warns about the $FFFF of pass 1.
TEST(RangeWarnings, ForwardValuesWarnInPassTwo) {
    struct forward_case {
        const char *program;
        std::string source;
        std::vector<std::uint8_t> object;
        int line; // of the one warning, given in pass 2
    };
    const forward_case cases[] = {
        {"asm-a", " ldaa #big\n ldaa #<big\nbig equ 300\n", {0x86, 0x2C, 0x86, 0x2C}, 1},
        {"asm-b",
         " jmp later-1\n jmp far\nlater nop\nfar equ $1234\n",
         {0x90, 0x03, 0x92, 0x34, 0x20},
         2},
    };
    for (const forward_case &c : cases) {
        SCOPED_TRACE(c.program);
        const std::string warning =
            "  p.asm," + std::to_string(c.line) + ":  Warning --- Value truncated";
        e2e::outcome listed = e2e::run(c.program, c.source, {"nocre"});
        EXPECT_EQ(listed.status, 0);
        EXPECT_EQ(listed.diagnostics, std::vector<std::string>{warning});
        EXPECT_LT(listed.out.find("\n  Assembling p.asm\n"), listed.out.find(warning));
        EXPECT_TRUE(ends_with(listed.out, "\nNumber of warnings 1\n")) << listed.out;
        EXPECT_EQ(srecord::object_bytes(listed.file("p.s19")), c.object);

        e2e::outcome gnu_run = e2e::run(c.program, c.source, {"gnu", "nocre"});
        EXPECT_EQ(gnu_run.err, "p.asm:" + std::to_string(c.line) + ": warning: Value truncated\n");
    }
}

} // namespace
