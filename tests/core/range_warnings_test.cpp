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
    int warnings = 0; // "Value truncated" on this line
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
                             {.statement = "ldaa #255", .code = "86 FF"},
                             {.statement = "ldaa #256", .code = "86 00", .warnings = 1},
                             {.statement = "ldaa #$1ff", .code = "86 FF", .warnings = 1},
                             {.statement = "ldab #-1", .code = "C6 FF"},
                             {.statement = "ldab #-32768", .code = "C6 00"},
                             {.statement = "adda #32767", .code = "8B FF", .warnings = 1},
                             {.statement = "adda #$ff80", .code = "8B 80"},
                             {.statement = "cmpa #<$1ff", .code = "81 FF"},
                             {.statement = "suba #<$7fff", .code = "80 FF"},
                             // Fields of 16 bits, and '<' forcing the direct form.
                             {.statement = "ldx #$ffff", .code = "CE FF FF"},
                             {.statement = "ldaa <$1234", .code = "96 34"},
                             {.statement = "fill 255,1", .code = "FF"},
                             {.statement = "fill 256,2", .code = "00 00", .warnings = 1},
                             {.statement = "fill $1ff,2", .code = "FF FF", .warnings = 1},
                             {.statement = "fill -32768,1", .code = "00"},
                             {.statement = "fill $7fff,1", .code = "FF", .warnings = 1},
                             {.statement = "fill <$1ab,1", .code = "AB"},
                             {.statement = "fcb 256,<$1ff,-1", .code = "00 FF FF", .warnings = 1},
                         });
}

TEST(RangeWarnings, TargetBBytesAddressesAndJumps) {
    check_edges("asm-b", {
                             // immediate bytes
                             {.statement = "lda #255", .code = "E8 FF"},
                             {.statement = "lda #256", .code = "E8 00", .warnings = 1},
                             {.statement = "add #-32768", .code = "EA 00"},
                             {.statement = "add #$7fff", .code = "EA FF", .warnings = 1},
                             {.statement = "lda #<$1ff", .code = "E8 FF"},
                             // direct addresses
                             {.statement = "sta 255", .code = "F9 FF"},
                             {.statement = "sta 256", .code = "F9 00", .warnings = 1},
                             {.statement = "sta 300", .code = "F9 2C", .warnings = 1},
                             {.statement = "lda -1", .code = "F8 FF"},
                             // Its low byte has a short form; no matter.
                             {.statement = "lda $180", .code = "F8 80", .warnings = 1},
                             {.statement = "sta <$1ff", .code = "F9 FF"},
                             {.statement = "inc $100", .code = "FE 00", .warnings = 1},
                             // bit-instruction addresses
                             {.statement = "bset 3,255", .code = "DB FF"},
                             {.statement = "bset 3,$1ff", .code = "DB FF", .warnings = 1},
                             {.statement = "bclr 0,-1", .code = "D0 FF"},
                             {.statement = "bclr 0,<$180", .code = "D0 80"},
                             {.statement = "brset 0,256,*", .code = "C8 00 FD", .warnings = 1},
                             {.statement = "brclr 7,$ff80,*", .code = "C7 80 FD"},
                             // both bytes of MVI, the byte of LDXI and LDYI
                             {.statement = "mvi 255,255", .code = "B0 FF FF"},
                             {.statement = "mvi $123,$456", .code = "B0 23 56", .warnings = 2},
                             {.statement = "mvi 256,-1", .code = "B0 00 FF", .warnings = 1},
                             {.statement = "mvi -32768,256", .code = "B0 00 00", .warnings = 1},
                             {.statement = "mvi <$1ff,<$1ff", .code = "B0 FF FF"},
                             {.statement = "ldxi #255", .code = "B0 80 FF"},
                             {.statement = "ldxi #$1ff", .code = "B0 80 FF", .warnings = 1},
                             {.statement = "ldyi -32768", .code = "B0 81 00"},
                             {.statement = "ldyi #<$1ff", .code = "B0 81 FF"},
                             // 12-bit targets, unsigned
                             {.statement = "jmp 0", .code = "90 00"},
                             {.statement = "jmp $fff", .code = "9F FF"},
                             {.statement = "jmp $1000", .code = "90 00", .warnings = 1},
                             {.statement = "jmp $1234", .code = "92 34", .warnings = 1},
                             {.statement = "jsr $f000", .code = "80 00", .warnings = 1},
                             {.statement = "jsr $ffff", .code = "8F FF", .warnings = 1},
                             // A jump has no low byte to ask for.
                             {.statement = "jsr <$1000", .code = "80 00", .warnings = 1},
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
        {.program = "asm-a",
         .source = " ldaa #big\n ldaa #<big\nbig equ 300\n",
         .object = {0x86, 0x2C, 0x86, 0x2C},
         .line = 1},
        {.program = "asm-b",
         .source = " jmp later-1\n jmp far\nlater nop\nfar equ $1234\n",
         .object = {0x90, 0x03, 0x92, 0x34, 0x20},
         .line = 2},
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
