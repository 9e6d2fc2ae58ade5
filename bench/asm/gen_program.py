#!/usr/bin/env python3
"""Writes a target A source program of a given number of lines.

The program mixes every addressing form, labels, backward and forward
branches, forward references, comments and some directives, and assembles
without errors, so both passes and the whole listing are exercised.

usage: gen_program.py LINES OUTPUT
"""

import sys

# Data symbols, defined once at the top: half of them direct, half extended.
DATA = [("D%d" % i, 0x40 + i if i % 2 == 0 else 0x2000 + 3 * i) for i in range(32)]


def block(k):
    """One block of code: about 40 bytes, so a branch to the next block's
    label is always in range. Labels of block k+1 are forward references."""
    d = DATA[k % len(DATA)][0]
    e = DATA[(k * 7 + 3) % len(DATA)][0]
    v = (k * 37) & 0xFF
    return [
        "L%d      ldaa  #$%02x        load a constant" % (k, v),
        "         staa  %s" % d,
        "         ldab  %s,x" % ((k * 5) & 0xFF),
        "         adda  %s" % e,
        "* block %d: a comment line" % k,
        "         ldx   #T%d" % (k + 1),
        "         beq   L%d" % (k + 1),
        "         bne   L%d" % k,
        "         jsr   S%d" % (k + 1),
        "S%d      inx" % k,
        "         cmpa  >%s" % d,
        "         clr   3,x",
        "         com   T%d" % k,
        "",
        "T%d      fcb   1,2,$%02x" % (k, v),
        "         fdb   L%d,$1234" % k,
        "         bsr   S%d" % k,
        "         fcc   /blk%d/" % (k % 1000),
        "         rts",
    ]


def program(lines):
    out = ["* generated benchmark program", "         org   $0100"]
    out += ["%-8s equ   $%04x" % (name, value) for name, value in DATA]
    k = 0
    # Reserve room for the closing lines: the last block's forward labels.
    while len(out) + 19 + 4 <= lines:
        out += block(k)
        k += 1
    out.append("L%d      nop" % k)
    out.append("S%d      nop" % k)
    out.append("T%d      rmb   2" % k)
    while len(out) < lines - 1:
        out.append("         nop")
    out.append("         end   L0")
    return out


def main(program=program, doc=__doc__):
    """Writes the program of LINES lines to OUTPUT, as both generators' usage says."""
    if len(sys.argv) != 3:
        sys.exit(doc.strip())
    lines = int(sys.argv[1])
    with open(sys.argv[2], "w", newline="\n") as f:
        f.write("\n".join(program(lines)) + "\n")


if __name__ == "__main__":
    main()
