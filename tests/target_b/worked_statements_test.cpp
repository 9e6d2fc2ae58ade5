// The manual's worked statements, each assembled alone at address 0.
#include <gtest/gtest.h>

#include "asm_b.h"

namespace {

using asm_b::source_case;

// Empty fixture: its base only fixes the parameter type, so GetParam() in the test body yields one
// source_case.
class WorkedStatement : public ::testing::TestWithParam<source_case> {};

// Runs once per row of the table below as a test of its own, so a failing row does not keep the
// others from running.
TEST_P(WorkedStatement, GivesItsBytesAndDiagnostics) {
    asm_b::check_case(GetParam());
}

// Branch offsets count from the next instruction: beq *+16 stores 16 - 1 = 15, giving 2F, and beq
// *-15 stores -16, giving 30, the two ends of the 5-bit range. An error does not always go with
// null bytes: beq *+17 reports one and still lists 3F. The lda rows for $83 and $84 sit on either
// side of the limit of the one-byte form.
const source_case worked[] = {
    {.source = " lda #5\n", .bytes = "E8 05"},
    {.source = " lda $10\n", .bytes = "F8 10"},
    {.source = " lda x\n", .bytes = "AC"},
    {.source = " lda $83\n", .bytes = "AF"},
    {.source = " lda $84\n", .bytes = "F8 84"},
    {.source = " sta y\n", .bytes = "BD"},
    {.source = " inc x\n", .bytes = "A8"},
    {.source = " dec $83\n", .bytes = "BB"},
    {.source = " add x\n", .bytes = "FA 80"},
    {.source = " inc a\n", .bytes = "FE FF"},
    {.source = " lda [x]\n", .bytes = "E0"},
    {.source = " lda [y]\n", .bytes = "F0"},
    {.source = " lda ,y\n", .bytes = "F0"},
    {.source = " lda [y\n", .bytes = "F0", .diags = {"1:  Warning --- Missing ']'"}},
    {.source = " lda [$10]\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Operand must be X or Y register"}},
    {.source = " sta #5\n",
     .bytes = nullptr,
     .diags = {"1:  Error -> Immediate Addressing Illegal"}},
    {.source = " bne *\n", .bytes = "1F"},
    {.source = " beq *+16\n", .bytes = "2F"},
    {.source = " beq *-15\n", .bytes = "30"},
    {.source = " beq *+17\n", .bytes = "3F", .diags = {"1:  Error -> Branch out of Range"}},
    {.source = " bset 3,$10\n", .bytes = "DB 10"},
    {.source = " bclr 8,$10\n", .bytes = nullptr, .diags = {"1:  Error -> Bit Number must be 0-7"}},
    {.source = " brset 0,$10,*\n", .bytes = "C8 10 FD"},
    {.source = " brclr 7,x,*+3\n", .bytes = "C7 80 00"},
    {.source = " bam *\n", .bytes = "CF FF FD"},
    {.source = " clrx\n", .bytes = "B0 80 00"},
    {.source = " ldyi #$12\n", .bytes = "B0 81 12"},
    {.source = " ldyi $12\n", .bytes = "B0 81 12"},
    {.source = " mvi $20,5\n", .bytes = "B0 20 05"},
    {.source = " mvi $20 5\n", .bytes = "B0 20 05", .diags = {"1:  Warning --- Missing comma"}},
    {.source = " jmp $123\n", .bytes = "91 23"},
    {.source = " jsr $1234\n", .bytes = "82 34", .diags = {"1:  Warning --- Value truncated"}},
    {.source = " nop\n", .bytes = "20"},
};

// Tests are numbered by row from 0, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Manual, WorkedStatement, ::testing::ValuesIn(worked));

} // namespace
