// The manual's worked statements, each assembled alone at address 0.
#include <gtest/gtest.h>

#include "asm_b.h"

namespace {

using asm_b::source_case;

class WorkedStatement : public ::testing::TestWithParam<source_case> {};

TEST_P(WorkedStatement, GivesItsBytesAndDiagnostics) {
    asm_b::check_case(GetParam());
}

const source_case worked[] = {
    {" lda #5\n", "E8 05", {}},
    {" lda $10\n", "F8 10", {}},
    {" lda x\n", "AC", {}},
    {" lda $83\n", "AF", {}},
    {" lda $84\n", "F8 84", {}},
    {" sta y\n", "BD", {}},
    {" inc x\n", "A8", {}},
    {" dec $83\n", "BB", {}},
    {" add x\n", "FA 80", {}},
    {" inc a\n", "FE FF", {}},
    {" lda [x]\n", "E0", {}},
    {" lda [y]\n", "F0", {}},
    {" lda ,y\n", "F0", {}},
    {" lda [y\n", "F0", {"1:  Warning --- Missing ']'"}},
    {" lda [$10]\n", nullptr, {"1:  Error -> Operand must be X or Y register"}},
    {" sta #5\n", nullptr, {"1:  Error -> Immediate Addressing Illegal"}},
    {" bne *\n", "1F", {}},
    {" beq *+16\n", "2F", {}},
    {" beq *-15\n", "30", {}},
    {" beq *+17\n", "3F", {"1:  Error -> Branch out of Range"}},
    {" bset 3,$10\n", "DB 10", {}},
    {" bclr 8,$10\n", nullptr, {"1:  Error -> Bit Number must be 0-7"}},
    {" brset 0,$10,*\n", "C8 10 FD", {}},
    {" brclr 7,x,*+3\n", "C7 80 00", {}},
    {" bam *\n", "CF FF FD", {}},
    {" clrx\n", "B0 80 00", {}},
    {" ldyi #$12\n", "B0 81 12", {}},
    {" ldyi $12\n", "B0 81 12", {}},
    {" mvi $20,5\n", "B0 20 05", {}},
    {" mvi $20 5\n", "B0 20 05", {"1:  Warning --- Missing comma"}},
    {" jmp $123\n", "91 23", {}},
    {" jsr $1234\n", "82 34", {"1:  Warning --- Value truncated"}},
    {" nop\n", "20", {}},
};

INSTANTIATE_TEST_SUITE_P(Manual, WorkedStatement, ::testing::ValuesIn(worked));

} // namespace
