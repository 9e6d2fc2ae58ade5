#!/usr/bin/env python3
"""Writes a target B source program of a given number of lines.

The program mixes the short register forms, immediate, direct and indirect
operands, short and bit branches, the accumulator branch, register loads,
moves, jumps and data directives, and assembles without errors.

usage: gen_program_b.py LINES OUTPUT
"""

import gen_program


def block(k):
    """One block of about 42 bytes, so the accumulator branch to the next
    block (a forward reference) stays in range."""
    v = (k * 37) & 0xFF
    return [
        "L%d      lda   #$%02x        load a constant" % (k, v),
        "         sta   $20",
        "         lda   x",
        "         sta   y",
        "         inc   x",
        "         dec   $83",
        "         add   [x]",
        "         cmp   ,y",
        "         beq   M%d" % k,
        "         bne   M%d" % k,
        "* block %d: a comment line" % k,
        "M%d      bset  3,$10" % k,
        "         bclr  4,$11",
        "         brset 0,$10,N%d" % k,
        "         brclr 7,x,N%d" % k,
        "N%d      bam   L%d" % (k, k + 1),
        "         clrx",
        "         ldyi  #$12",
        "         mvi   $20,5",
        "         jsr   L%d" % (k + 1),
        "         fcb   1,2,$%02x" % v,
        "         fdb   L%d" % k,
        "         rts",
    ]


def program(lines):
    out = ["* generated benchmark program", "         org   $0100"]
    k = 0
    while len(out) + 23 + 2 <= lines:
        out += block(k)
        k += 1
    out.append("L%d      nop" % k)
    while len(out) < lines - 1:
        out.append("         nop")
    out.append("         end   L0")
    return out


if __name__ == "__main__":
    gen_program.main(program, __doc__)
