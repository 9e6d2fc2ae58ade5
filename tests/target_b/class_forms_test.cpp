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
    {" coma\n", "B4", {}},
    {" rts\n", "B3", {}},
    {" WAIT\n", "B7", {}},
    {" stop\n", "B6", {}},
    {" rrb ;comment\n", "B1", {}},
    {" Tax junk ,[\n", "BC", {}}, // operand text is ignored
    {" asla\n", "FA FF", {}},
    {" clra\n", "FB FF", {}},
    {" deca\n", "FF FF", {}},
    {" inca #5\n", "FE FF", {}},
    {" clry\n", "B0 81 00", {}},
    {" clry [x\n", "B0 81 00", {}}, // no Missing ']' where no operand is read
};
INSTANTIATE_TEST_SUITE_P(NoOperand, ClassForm, ::testing::ValuesIn(inherent_and_fixed));

const source_case general[] = {
    // immediate
    {" add #$7F\n", "EA 7F", {}},
    {" anda #-1\n", "ED FF", {}},
    {" cmpa #'A\n", "EC 41", {}},
    {" sub #$1234\n", "EB 34", {"1:  Warning --- Value truncated"}}, // the low byte still goes out
    {" suba ##3\n", "EB 03", {}},
    // indirect
    {" adda [x]\n", "E2", {}},
    {" and ,y\n", "F5", {}},
    {" cmp [X]\n", "E4", {}},
    {" sub [Y]\n", "F3", {}},
    {" lda ,x\n", "E0", {}},
    {" cmpa [$7F+1]\n", "E4", {}},
    {" lda [y] comment\n", "F0", {}},
    // direct, with the one-byte forms only for lda
    {" add $20\n", "FA 20", {}},
    {" cmpa $1234\n", "FC 34", {"1:  Warning --- Value truncated"}},
    {" lda $7F\n", "F8 7F", {}},
    {" lda $80\n", "AC", {}},
    {" lda $81\n", "AD", {}},
    {" lda $82\n", "AE", {}},
    {" lda $180\n", "F8 80", {"1:  Warning --- Value truncated"}},
    {" lda $FF83\n", "F8 83", {}},
    {" sub y\n", "FB 81", {}},
    {" and $83\n", "FD 83", {}},
    {" lda <$81\n", "AD", {}}, // the size prefixes change nothing
    {" lda >$81\n", "AD", {}},
};
INSTANTIATE_TEST_SUITE_P(General, ClassForm, ::testing::ValuesIn(general));

const source_case no_immediate[] = {
    {" sta $80\n", "BC", {}},
    {" sta $83\n", "BF", {}},
    {" sta $84\n", "F9 84", {}},
    {" sta $7F\n", "F9 7F", {}},
    {" inc $82\n", "AA", {}},
    {" inc $83\n", "AB", {}},
    {" inc $84\n", "FE 84", {}},
    {" inc y\n", "A9", {}},
    {" dec x\n", "B8", {}},
    {" dec $81\n", "B9", {}},
    {" dec $82\n", "BA", {}},
    {" dec $20\n", "FF 20", {}},
    {" sta [y]\n", "F1", {}},
    {" inc ,x\n", "E6", {}},
    {" dec [y]\n", "F7", {}},
    {" inc #1\n", nullptr, {"1:  Error -> Immediate Addressing Illegal"}},
    {" dec #\n", nullptr, {"1:  Error -> Immediate Addressing Illegal"}},
};
INSTANTIATE_TEST_SUITE_P(NoImmediate, ClassForm, ::testing::ValuesIn(no_immediate));

const source_case branches[] = {
    {" bcc *\n", "5F", {}},
    {" bcs *+2\n", "61", {}},
    {" bhs *+16\n", "4F", {}},
    {" blo *-15\n", "70", {}},
    {" bne *+1\n", "00", {}},
    {" org $FFFE\n beq 2\n", "23", {}}, // 16-bit arithmetic across the wrap
    {" bset 3, $10\n", "DB 10", {}},
    {" bclr 0,$10\n", "D0 10", {}},
    {" bset 7,x\n", "DF 80", {}},
    {" bclr 2,a\n", "D2 FF", {}},
    {" bset 1,$1234\n", "D9 34", {"1:  Warning --- Value truncated"}},
    {" brclr 3,$20,*+130\n", "C3 20 7F", {}},
    {" brset 7,y,*-125\n", "CF 81 80", {}},
    {" brset 1, $10, *\n", "C9 10 FD", {}},
    {" bap *+3\n", "C7 FF 00", {}},
    {" bam *-125\n", "CF FF 80", {}},
};
INSTANTIATE_TEST_SUITE_P(Branches, ClassForm, ::testing::ValuesIn(branches));

const source_case moves_and_jumps[] = {
    {" ldxi #5\n", "B0 80 05", {}},
    {" ldxi $FF\n", "B0 80 FF", {}},
    {" ldyi #-1\n", "B0 81 FF", {}},
    {" ldxi #$1234\n", "B0 80 34", {"1:  Warning --- Value truncated"}},
    {" mvi $20, $FF\n", "B0 20 FF", {}},
    {" mvi x,#3\n", "B0 80 03", {}},
    {" mvi $120,$1AB\n",
     "B0 20 AB",
     {"1:  Warning --- Value truncated", "1:  Warning --- Value truncated"}},
    {" mvi a,'Z\n", "B0 FF 5A", {}},
    {" mvi $20;5\n", "B0 20 05", {"1:  Warning --- Missing comma"}},
    {" jmp $FFF\n", "9F FF", {}},
    {" jsr 0\n", "80 00", {}},
    {" jmp $F123\n", "91 23", {"1:  Warning --- Value truncated"}},
    {" org $0ABC\n jsr *\n", "8A BC", {}},
};
INSTANTIATE_TEST_SUITE_P(MovesAndJumps, ClassForm, ::testing::ValuesIn(moves_and_jumps));

// Ranges are checked in pass 2 only; out of range, a branch falls back to
// itself (offset -1 in the opcode, -3 in the offset byte).
const source_case ranges[] = {
    {" beq *+16\n", "2F", {}},
    {" beq *+17\n", "3F", {"1:  Error -> Branch out of Range"}},
    {" beq *-15\n", "30", {}},
    {" beq *-16\n", "3F", {"1:  Error -> Branch out of Range"}},
    {" bne *+17\n", "1F", {"1:  Error -> Branch out of Range"}},
    {" brset 0,$10,*+130\n", "C8 10 7F", {}},
    {" brset 0,$10,*+131\n", "C8 10 FD", {"1:  Error -> Branch out of Range"}},
    {" brclr 0,$10,*-125\n", "C0 10 80", {}},
    {" brclr 0,$10,*-126\n", "C0 10 FD", {"1:  Error -> Branch out of Range"}},
    {" bap *+130\n", "C7 FF 7F", {}},
    {" bap *+131\n", "C7 FF FD", {"1:  Error -> Branch out of range"}},
    {" bam *-125\n", "CF FF 80", {}},
    {" bam *-126\n", "CF FF FD", {"1:  Error -> Branch out of range"}},
    // In pass 1 the forward target is 0, far out of range: no error there.
    {" org $1000\n beq fwd\nfwd nop\n", "20 20", {}},
    {" org $1000\n brset 0,x,fwd\nfwd nop\n", "C8 80 00 20", {}},
    {" org $1000\n bam fwd\nfwd nop\n", "CF FF 00 20", {}},
};
INSTANTIATE_TEST_SUITE_P(Ranges, ClassForm, ::testing::ValuesIn(ranges));

// A value not known in pass 1 keeps the two-byte direct form in both
// passes, so the labels behind it stay where pass 1 put them.
const source_case forward_values[] = {
    {" inc count\n dec count\n lda count\n sta count\nafter nop\ncount equ $81\n jmp after\n",
     "FE 81 FF 81 F8 81 F9 81 20 90 08",
     {}},
    {" inc <count\nlab nop\ncount equ $80\n jmp lab\n", "FE 80 20 90 02", {}},
    {" inc x+fwd\nlab nop\nfwd equ 1\n jmp lab\n", "FE 81 20 90 02", {}},
    {"count equ $81\n inc count\n lda count\nlab nop\n jmp lab\n", "A9 AD 20 90 02", {}},
};
INSTANTIATE_TEST_SUITE_P(ForwardValues, ClassForm, ::testing::ValuesIn(forward_values));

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
