#!/usr/bin/env python3
"""Writes a target B source program of a given number of lines.

The program mixes the short register forms, immediate, direct and indirect
operands, short and bit branches, the accumulator branch, register loads,
moves, jumps and data directives, and assembles without errors or warnings.

usage: gen_program_b.py LINES OUTPUT
"""

import gen_program


def block(k, target):
    """One block of about 42 bytes, so the accumulator branch to the next
    block (a forward reference) stays in range; target numbers the block
    that its accumulator branch and its call go to."""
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
        "N%d      bam   L%d" % (k, target),
        "         clrx",
        "         ldyi  #$12",
        "         mvi   $20,5",
        "         jsr   L%d" % target,
        "         fcb   1,2,$%02x" % v,
        "         fdb   L%d" % k,
        "         rts",
    ]


# Blocks between two returns of the location counter to $0100: jumps and
# calls reach only the first 4 KiB, so every target stays below $1000.
BLOCKS_PER_BANK = 80


def program(lines):
    out = ["* generated benchmark program", "         org   $0100"]
    k = 0
    while len(out) + 24 + 2 <= lines:
        if k > 0 and k % BLOCKS_PER_BANK == 0:
            out.append("         org   $0100")
        # The last block of a bank goes back to its own start, since the
        # next block lies at the start of the next bank.
        last_of_bank = k % BLOCKS_PER_BANK == BLOCKS_PER_BANK - 1
        out += block(k, k if last_of_bank else k + 1)
        k += 1
    out.append("L%d      nop" % k)
    while len(out) < lines - 1:
        out.append("         nop")
    out.append("         end   L0")
    return out


if __name__ == "__main__":
    gen_program.main(program, __doc__)
