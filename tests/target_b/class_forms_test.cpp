// Every instruction class in each of its operand forms, the one-byte forms
// and their guard against forward references, branch ranges, and the
// predefined register symbols. Expected bytes are worked out from the
// encoding rules: immediate opcode|08, indirect through Y opcode|10, direct
// opcode|18, branch offsets from the byte after the instruction.
#include <gtest/gtest.h>

#include "asm_b.h"
#include "e2e.h"
#include "harness.h"
#include "srecord.h"

namespace {

using asm_b::source_case;

class ClassForm : public ::testing::TestWithParam<source_case> {};

TEST_P(ClassForm, Encodes) {
    asm_b::check_case(GetParam());
}

const source_case inherent_and_fixed[] = {
    {.source = " coma\n", .bytes = "B4"},
    {.source = " rts\n", .bytes = "B3"},
    {.source = " WAIT\n", .bytes = "B7"},
    {.source = " stop\n", .bytes = "B6"},
    {.source = " rrb ;comment\n", .bytes = "B1"},
    // operand text is ignored
    {.source = " Tax junk ,[\n", .bytes = "BC"},
    {.source = " asla\n", .bytes = "FA FF"},
    {.source = " clra\n", .bytes = "FB FF"},
    {.source = " deca\n", .bytes = "FF FF"},
    {.source = " inca #5\n", .bytes = "FE FF"},
    {.source = " clry\n", .bytes = "B0 81 00"},
    // no Missing ']' where no operand is read
    {.source = " clry [x\n", .bytes = "B0 81 00"},
};
INSTANTIATE_TEST_SUITE_P(NoOperand, ClassForm, ::testing::ValuesIn(inherent_and_fixed));

const source_case general[] = {
    // immediate
    {.source = " add #$7F\n", .bytes = "EA 7F"},
    {.source = " anda #-1\n", .bytes = "ED FF"},
    {.source = " cmpa #'A\n", .bytes = "EC 41"},
    // the low byte still goes out, with a warning
    {.source = " sub #$1234\n", .bytes = "EB 34", .diags = {"1:  Warning --- Value truncated"}},
    {.source = " suba ##3\n", .bytes = "EB 03"},
    // indirect
    {.source = " adda [x]\n", .bytes = "E2"},
    {.source = " and ,y\n", .bytes = "F5"},
    {.source = " cmp [X]\n", .bytes = "E4"},
    {.source = " sub [Y]\n", .bytes = "F3"},
    {.source = " lda ,x\n", .bytes = "E0"},
    {.source = " cmpa [$7F+1]\n", .bytes = "E4"},
    {.source = " lda [y] comment\n", .bytes = "F0"},
    // direct, with the one-byte forms only for lda
    {.source = " add $20\n", .bytes = "FA 20"},
    {.source = " cmpa $1234\n", .bytes = "FC 34", .diags = {"1:  Warning --- Value truncated"}},
    {.source = " lda $7F\n", .bytes = "F8 7F"},
    {.source = " lda $80\n", .bytes = "AC"},
    {.source = " lda $81\n", .bytes = "AD"},
    {.source = " lda $82\n", .bytes = "AE"},
    {.source = " lda $180\n", .bytes = "F8 80", .diags = {"1:  Warning --- Value truncated"}},
    {.source = " lda $FF83\n", .bytes = "F8 83"},
    {.source = " sub y\n", .bytes = "FB 81"},
    {.source = " and $83\n", .bytes = "FD 83"},
    // the size prefixes change nothing
    {.source = " lda <$81\n", .bytes = "AD"},
    {.source = " lda >$81\n", .bytes = "AD"},
};
INSTANTIATE_TEST_SUITE_P(General, ClassForm, ::testing::ValuesIn(general));

const source_case no_immediate[] = {
    {.source = " sta $80\n", .bytes = "BC"},
    {.source = " sta $83\n", .bytes = "BF"},
    {.source = " sta $84\n", .bytes = "F9 84"},
    {.source = " sta $7F\n", .bytes = "F9 7F"},
    {.source = " inc $82\n", .bytes = "AA"},
    {.source = " inc $83\n", .bytes = "AB"},
    {.source = " inc $84\n", .bytes = "FE 84"},
    {.source = " inc y\n", .bytes = "A9"},
    {.source = " dec x\n", .bytes = "B8"},
    {.source = " dec $81\n", .bytes = "B9"},
    {.source = " dec $82\n", .bytes = "BA"},
    {.source = " dec $20\n", .bytes = "FF 20"},
    {.source = " sta [y]\n", .bytes = "F1"},
    {.source = " inc ,x\n", .bytes = "E6"},
    {.source = " dec [y]\n", .bytes = "F7"},
    {.source = " inc #1\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Immediate Addressing Illegal"}},
    {.source = " dec #\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Immediate Addressing Illegal"}},
};
INSTANTIATE_TEST_SUITE_P(NoImmediate, ClassForm, ::testing::ValuesIn(no_immediate));

const source_case branches[] = {
    {.source = " bcc *\n", .bytes = "5F"},
    {.source = " bcs *+2\n", .bytes = "61"},
    {.source = " bhs *+16\n", .bytes = "4F"},
    {.source = " blo *-15\n", .bytes = "70"},
    {.source = " bne *+1\n", .bytes = "00"},
    // 16-bit arithmetic across the wrap
    {.source = " org $FFFE\n beq 2\n", .bytes = "23"},
    {.source = " bset 3, $10\n", .bytes = "DB 10"},
    {.source = " bclr 0,$10\n", .bytes = "D0 10"},
    {.source = " bset 7,x\n", .bytes = "DF 80"},
    {.source = " bclr 2,a\n", .bytes = "D2 FF"},
    {.source = " bset 1,$1234\n", .bytes = "D9 34", .diags = {"1:  Warning --- Value truncated"}},
    {.source = " brclr 3,$20,*+130\n", .bytes = "C3 20 7F"},
    {.source = " brset 7,y,*-125\n", .bytes = "CF 81 80"},
    {.source = " brset 1, $10, *\n", .bytes = "C9 10 FD"},
    {.source = " bap *+3\n", .bytes = "C7 FF 00"},
    {.source = " bam *-125\n", .bytes = "CF FF 80"},
};
INSTANTIATE_TEST_SUITE_P(Branches, ClassForm, ::testing::ValuesIn(branches));

const source_case moves_and_jumps[] = {
    {.source = " ldxi #5\n", .bytes = "B0 80 05"},
    {.source = " ldxi $FF\n", .bytes = "B0 80 FF"},
    {.source = " ldyi #-1\n", .bytes = "B0 81 FF"},
    {.source = " ldxi #$1234\n", .bytes = "B0 80 34", .diags = {"1:  Warning --- Value truncated"}},
    {.source = " mvi $20, $FF\n", .bytes = "B0 20 FF"},
    {.source = " mvi x,#3\n", .bytes = "B0 80 03"},
    {.source = " mvi $120,$1AB\n",
     .bytes = "B0 20 AB",
     .diags = {"1:  Warning --- Value truncated", "1:  Warning --- Value truncated"}},
    {.source = " mvi a,'Z\n", .bytes = "B0 FF 5A"},
    {.source = " mvi $20;5\n", .bytes = "B0 20 05", .diags = {"1:  Warning --- Missing comma"}},
    {.source = " jmp $FFF\n", .bytes = "9F FF"},
    {.source = " jsr 0\n", .bytes = "80 00"},
    {.source = " jmp $F123\n", .bytes = "91 23", .diags = {"1:  Warning --- Value truncated"}},
    {.source = " org $0ABC\n jsr *\n", .bytes = "8A BC"},
};
INSTANTIATE_TEST_SUITE_P(MovesAndJumps, ClassForm, ::testing::ValuesIn(moves_and_jumps));

// Ranges are checked in pass 2 only; out of range, a branch falls back to
// itself (offset -1 in the opcode, -3 in the offset byte).
const source_case ranges[] = {
    {.source = " beq *+16\n", .bytes = "2F"},
    {.source = " beq *+17\n", .bytes = "3F", .diags = {"1:  Error -> Branch out of Range"}},
    {.source = " beq *-15\n", .bytes = "30"},
    {.source = " beq *-16\n", .bytes = "3F", .diags = {"1:  Error -> Branch out of Range"}},
    {.source = " bne *+17\n", .bytes = "1F", .diags = {"1:  Error -> Branch out of Range"}},
    {.source = " brset 0,$10,*+130\n", .bytes = "C8 10 7F"},
    {.source = " brset 0,$10,*+131\n",
     .bytes = "C8 10 FD",
     .diags = {"1:  Error -> Branch out of Range"}},
    {.source = " brclr 0,$10,*-125\n", .bytes = "C0 10 80"},
    {.source = " brclr 0,$10,*-126\n",
     .bytes = "C0 10 FD",
     .diags = {"1:  Error -> Branch out of Range"}},
    {.source = " bap *+130\n", .bytes = "C7 FF 7F"},
    {.source = " bap *+131\n", .bytes = "C7 FF FD", .diags = {"1:  Error -> Branch out of range"}},
    {.source = " bam *-125\n", .bytes = "CF FF 80"},
    {.source = " bam *-126\n", .bytes = "CF FF FD", .diags = {"1:  Error -> Branch out of range"}},
    // In pass 1 the forward target is 0, far out of range: no error there.
    {.source = " org $1000\n beq fwd\nfwd nop\n", .bytes = "20 20"},
    {.source = " org $1000\n brset 0,x,fwd\nfwd nop\n", .bytes = "C8 80 00 20"},
    {.source = " org $1000\n bam fwd\nfwd nop\n", .bytes = "CF FF 00 20"},
};
INSTANTIATE_TEST_SUITE_P(Ranges, ClassForm, ::testing::ValuesIn(ranges));

// A value not known in pass 1 keeps the two-byte direct form in both
// passes, so the labels behind it stay where pass 1 put them.
const source_case forward_values[] = {
    {.source =
         " inc count\n dec count\n lda count\n sta count\nafter nop\ncount equ $81\n jmp after\n",
     .bytes = "FE 81 FF 81 F8 81 F9 81 20 90 08",
     .diags = {}},
    {.source = " inc <count\nlab nop\ncount equ $80\n jmp lab\n",
     .bytes = "FE 80 20 90 02",
     .diags = {}},
    {.source = " inc x+fwd\nlab nop\nfwd equ 1\n jmp lab\n",
     .bytes = "FE 81 20 90 02",
     .diags = {}},
    {.source = "count equ $81\n inc count\n lda count\nlab nop\n jmp lab\n",
     .bytes = "A9 AD 20 90 02",
     .diags = {}},
};
INSTANTIATE_TEST_SUITE_P(ForwardValues, ClassForm, ::testing::ValuesIn(forward_values));

// Parentheses and shifts inside each form: the brackets, the leading ','
// and '#' and the '<' prefix keep their meaning around them.
const source_case grouped[] = {
    {.source = " lda [(x)]\n", .bytes = "E0"},
    {.source = " lda [<(y)]\n", .bytes = "F0"},
    {.source = " lda ,(y)\n", .bytes = "F0"},
    {.source = " lda (x)\n", .bytes = "AC"},
    {.source = " sta ((y))\n", .bytes = "BD"},
    {.source = " lda #(1<<3)\n", .bytes = "E8 08"},
    {.source = " lda #')\n", .bytes = "E8 29"},
    {.source = " jmp ($100>>4)\n", .bytes = "90 10"},
    {.source = " brset (1+1),(x),*\n", .bytes = "CA 80 FD"},
    {.source = " bset 1<<1,(x)\n", .bytes = "DA 80"},
    {.source = " mvi ($10<<1),(3)\n", .bytes = "B0 20 03"},
    {.source = " lda [(x]\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Unbalanced parentheses",
               "1:  Error -> Operand must be X or Y register"}},
    {.source = " lda [x)]\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Unbalanced parentheses", "1:  Warning --- Missing ']'"}},
};
INSTANTIATE_TEST_SUITE_P(Grouped, ClassForm, ::testing::ValuesIn(grouped));

TEST(Predefined, ListedWithTheUserSymbols) {
    e2e::outcome a = e2e::run("asm-b", "start lda x\n sta [y]\n inc a\n jmp start\n", {"nol", "s"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(asm_b::hex(srecord::object_bytes(a.file("p.s19"))), "AC F1 FE FF 90 00");
    EXPECT_EQ(a.out, "\n  Assembling p.asm\n"
                     "\f\n"
                     "A                00ff\n"
                     "X                0080\n"
                     "Y                0081\n"
                     "a                00ff\n"
                     "start            0000\n"
                     "x                0080\n"
                     "y                0081\n"
                     "\f\n"
                     "A                00ff *0000 \n"
                     "X                0080 *0000 \n"
                     "Y                0081 *0000 \n"
                     "a                00ff *0000 0003 \n"
                     "start            0000 *0001 0004 \n"
                     "x                0080 *0000 0001 \n"
                     "y                0081 *0000 0002 \n"
                     "\n\nNumber of errors 0\nNumber of warnings 0\n");
}

// A register's name alone in each place that takes a data location, and
// as part of a larger expression: every use is listed on its own line.
TEST(Predefined, UsedInEveryLocationForm) {
    e2e::outcome a = e2e::run("asm-b",
                              " lda x\n sta Y\tstore\n inc x+1\n add [X]\n cmp ,y\n"
                              " bset 3,x\n mvi Y,5\n brclr 7,y,*\n",
                              {"nol", "s"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(asm_b::hex(srecord::object_bytes(a.file("p.s19"))),
              "AC BD A9 E2 F4 DB 80 B0 81 05 C7 81 FD");
    EXPECT_EQ(a.out, "\n  Assembling p.asm\n"
                     "\f\n"
                     "A                00ff\n"
                     "X                0080\n"
                     "Y                0081\n"
                     "a                00ff\n"
                     "x                0080\n"
                     "y                0081\n"
                     "\f\n"
                     "A                00ff *0000 \n"
                     "X                0080 *0000 0004 \n"
                     "Y                0081 *0000 0002 0007 \n"
                     "a                00ff *0000 \n"
                     "x                0080 *0000 0001 0003 0006 \n"
                     "y                0081 *0000 0005 0008 \n"
                     "\n\nNumber of errors 0\nNumber of warnings 0\n");
}

TEST(Predefined, CannotBeDefinedAgain) {
    for (const char *name : {"x", "X", "y", "Y", "a", "A"}) {
        for (const std::string &line :
             {std::string(name) + " equ 5\n", std::string(name) + "\tnop\n"}) {
            asm_b::check_case({line, nullptr, {"1:  Error -> Symbol Redefined"}});
        }
    }
}

// Target B has no cycle counts: the field stays blank and no total appears.
TEST(Cycles, NeverCounted) {
    const std::vector<std::string> source = {" opt c",     " lda #5",   " sta x",       " inc $10",
                                             " beq *",     " bset 1,x", " brset 0,x,*", " bam *",
                                             " mvi $20,1", " ldxi #1",  " clrx",        " jsr $100",
                                             " nop",       " asla",     " opt contc",   " rts"};
    std::string text;
    for (const std::string &line : source)
        text += line + "\n";
    e2e::outcome a = e2e::run("asm-b", text, {"c"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out.find("Cycles"), std::string::npos);
    std::size_t listed = 0;
    for (const std::string &line : harness::lines(a.out)) {
        if (line.size() < 36 || line[4] != ' ' ||
            !std::isdigit(static_cast<unsigned char>(line[0])))
            continue;
        ASSERT_LT(listed, source.size());
        EXPECT_EQ(line.substr(29, 7), "       ") << line;
        EXPECT_EQ(line.substr(36), source[listed]);
        ++listed;
    }
    EXPECT_EQ(listed, source.size());
}

} // namespace
