#!/usr/bin/env python3
"""Builds two revisions and checks that their programs give the same output,
byte for byte: for work that must change nothing a user sees, such as speed
work.

usage: bench/compare_outputs.py OLD [NEW] [--quick] [--jobs N] [--show N]

OLD and NEW are revisions (NEW defaults to the working tree), built as
bench/revision.py says. Every case runs on both in a fresh folder of its own,
and the standard output, the standard error, the exit status and every file
the folder holds afterwards (object files, images, leftovers) are compared.

Cases:
  - asm-a and asm-b on the generated programs of 100,000 and 1,000,000 lines,
    the examples (also as CR LF text and as one program of two sources), edge
    inputs (CR LF, lone CR, NUL, 0x1A, lines around and far over 511
    characters, a file without its last line feed, empty files, errors in pass
    1 and in pass 2, forward references, every mnemonic and directive in
    every case, long and near-alike symbol names, thousands of symbols) and
    seeded random programs, each with every combination of the option words
    nol, c, s, nocre and gnu, and a few more command lines;
  - srec-bin on every object file those runs wrote, on the generated S-record
    files of 100,000 records in both orders, on malformed files and on
    several files at once;
  - the fuzz corpora (left out with --quick, as are the 1,000,000-line
    programs), with fewer option sets.
Prints PASS, or FAIL with the first differences.
"""

import argparse
import concurrent.futures
import hashlib
import itertools
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "asm"))
sys.path.insert(0, os.path.join(HERE, "srec"))

import gen_program  # noqa: E402
import gen_program_b  # noqa: E402
import gen_records  # noqa: E402
import revision  # noqa: E402

WORDS = ["nol", "c", "s", "nocre", "gnu"]
EXTRA_OPTIONS = [["-", "noc"], ["-", "c", "noc"], ["-nol", "s"], ["-"], ["-", "bogus"],
                 ["-", "gnu", "bogus"], ["-", "", "s"]]


def every_option_set():
    sets = []
    for n in range(len(WORDS) + 1):
        for words in itertools.combinations(WORDS, n):
            sets.append(["-"] + list(words) if words else [])
    return sets + EXTRA_OPTIONS


class Case:
    """One command line: the program, its arguments, and the files (name to
    bytes, or to a path to copy) its folder holds before the run."""

    def __init__(self, name, program, args, files):
        self.name, self.program, self.args, self.files = name, program, args, files


# --- assembler inputs -------------------------------------------------------

A_MNEMONICS = """aba abx adca adcb adda addb addd anda andb asl asla aslb asld asr asra asrb
bcc bcs beq bge bgt bhi bhs bita bitb ble blo bls blt bmi bne bpl bra brn bsr bvc bvs cba clc
cli clr clra clrb clv cmpa cmpb com coma comb cpx daa dec deca decb des dex eora eorb inc inca
incb incrb ins inx jmp jsr ldaa ldab ldd lds ldx lsl lsla lslb lsld lsr lsra lsrb lsrd mul neg
nega negb nop oraa orab psha pshb pshx pula pulb pulx rol rola rolb ror rora rorb rti rts sba
sbca sbcb sec sei sev staa stab std sts stx suba subb subd swi tab tap tba tpa tst tsta tstb tsx
txs wai""".split()
DIRECTIVES = "bsz end equ fcb fcc fdb fill nam name opt org pag page rmb spc ttl zmb".split()
A_OPERANDS = ["", "#1", "#$1234", "#>5", "#<300", "$10", "$1234", ">$10", "<$1234", "5,x", ",x",
              "x", "X", "0,X", "300,x", "-1,x", "fwd", "back", "fwd+1", "*", "*+4", "*-2",
              "'a", "',", "',,x", "' ,x", "5 ,x", "%1010", "@17", "back/0", "back%0",
              "fwd*2-back", "#'A'", "undefined_sym", "1+", "(1)", "#-#1", "--1", "$", "1,2,3",
              "255", "256", "-129", "toolongsymbolname_x", "a.b_c$", "D1", "[x]"]
B_MNEMONICS = None  # read from the target's table below


def b_mnemonics():
    global B_MNEMONICS
    if B_MNEMONICS is None:
        text = open(os.path.join(ROOT, "target_b", "target_b.cpp")).read()
        start = text.index("target_opcodes[] = {")
        B_MNEMONICS = [part.split('"')[1] for part in
                       text[start:text.index("};", start)].split("{")[2:]]
    return B_MNEMONICS


B_OPERANDS = ["", "#1", "#$12", "x", "y", "a", "[x]", "[y]", ",x", ",y", "$20", "$83", "3,$10",
              "0,$10,fwd", "7,x,back", "$20,5", "fwd", "back", "*+3", "*-30", "*+200", "8,$10",
              "3 $10", "#", "x,y", "$1234", "-1", "'z", "undefined_sym", "back+fwd"]


def random_program(rng, mnemonics, operands, lines):
    """Seeded random lines from the pieces above, with the labels back and
    fwd defined so that both kinds of reference occur."""
    out = [" org $100", "back equ *"]
    labels = ["back", "L1", "L2", "Lx", "verylonglabelname16", "a.b_c$", "1bad"]
    for i in range(lines):
        if i == lines // 2:
            out.append("fwd rts")
        label = rng.choice(labels + [""] * 8)
        m = rng.choice(mnemonics + DIRECTIVES[:7] + ["xyz", "LDAA", "Nop", "toolongmnemonic"])
        op = rng.choice(operands)
        if m in ("end",):
            m = "nop"
        comment = rng.choice(["", " comment", "\t; tab comment", " * star"])
        sep = rng.choice([" ", "\t", "  "])
        out.append(label + sep + m + (sep + op if op else "") + comment)
        if rng.random() < 0.05:
            out.append(rng.choice(["* comment", "; comment", "", "\t", "   "]))
    out.append(" end")
    return ("\n".join(out) + "\n").encode()


def edge_sources(target):
    """Small sources named for what they exercise, as bytes."""
    inst = "ldaa" if target == "a" else "lda"
    src = {}
    src["nul"] = (" %s #1\0 garbage\n %s #2\n\0\n nop\0\n" % (inst, inst)).encode()
    src["ctrl_z_mid_line"] = (" %s #1\x1a\n nop\n" % inst).encode()
    src["ctrl_z_line_start"] = (" %s #1\n\x1a nop\n" % inst).encode()
    src["lone_cr"] = (" %s #1\r nop\r\r\n\r\n nop\r" % inst).encode()
    src["no_last_line_feed"] = b" nop\n nop"
    src["empty"] = b""
    src["only_line_feeds"] = b"\n\n\n"
    src["tabs"] = ("lab\t%s\t#1\t; c\n\tnop\n\t\t\n lab2:\tnop\nlab3: nop\n" % inst).encode()
    src["high_bytes"] = b" nop \x80\xff\x7f\x1b text\n \xe9 nop\n\x01\x02\n"
    long_lines = []
    for n in (509, 510, 511, 512, 513, 600, 1100, 70000):
        long_lines.append("*" + "c" * (n - 1))
        long_lines.append(" nop " + "x" * (n - 5))
        long_lines.append(" fcb " + ",".join(["1"] * ((n - 5) // 2)))
    long_lines.append("a" * 40 + " nop")
    long_lines.append(" " + "m" * 40 + " 1")
    long_lines.append(" fcc /" + "y" * 600 + "/")
    long_lines.append(" fcc /" + "y" * 100 + "/")
    src["long_lines"] = ("\n".join(long_lines) + "\n").encode()
    src["long_lines_crlf"] = src["long_lines"].replace(b"\n", b"\r\n")
    src["pass1_errors"] = ("""dup nop
dup nop
1bad nop
 xyz 1
 equ 5
 abcdefghijklmnop 1
toolonglabelnameabc nop
 opt bogus
 fcc
 fill $ff 3
 %s ',
 end
""" % inst).encode()
    # Errors that only pass 2 finds, so that pass 2 runs and reports them,
    # with warnings of both passes.
    p2 = ["early equ later", "later nop", " fdb undefined_sym", " fdb 1/0", " fdb 1%0",
          " fcb 256,<256,-1", " fcb 1,undefined_sym+1", "start nop"]
    if target == "a":
        p2 += [" beq far", " bra *+200", " bra *-200", " ldaa 300,x", " ldaa -1,x",
               " ldaa 5,y", " ldaa x", " ldaa 5 ,x", " ldaa ',", " ldaa ',,x", " ldaa ' ,x"]
    else:
        p2 += [" beq far", " bne *+17", " beq *-16", " brset 0,$10,*+131", " bam *-126",
               " mvi $20 5", " jmp far"]
    p2 += [" org $1000", "far nop", " end start"]
    src["pass2_errors"] = ("\n".join(p2) + "\n").encode()
    clean = [" fcb 1,2,3", " fcb 1 ,2", " fcb <256,-1", " fdb $1234,5", " fcc /AbC/",
             " fcc //", " zmb 100", " zmb 0", " bsz 3", " fill $ff,3", " fill 1,70", " rmb 2",
             "lab org $200", "eq equ *", " page", " nam title", " ttl t", " spc", " opt c",
             " nop", " opt noc", " nop", " opt contc", " nop", " opt l ,s", " opt nol",
             " nop", " opt l", " fcc /" + "y" * 70 + "/", "lab2", "lab3:", "* comment",
             "; comment", "", "start nop", " fdb fwd3", "fwd3 fdb fwd3", " end start ; c"]
    src["directives"] = ("\n".join(clean) + "\n").encode()
    errors = [" fcc abc", " fcc", " fcc ;x", " opt l2", " opt l,", " opt", " fill $ff 3",
              " %s #1" % ("staa" if target == "a" else "sta"), " end undefined_sym"]
    src["directive_errors"] = ("\n".join(errors) + "\n").encode()
    fwd = []
    for i in range(40):
        fwd.append(" fdb f%d,f%d+1,f%d" % (i, i, (i + 1) % 40))
        if target == "a":
            fwd.append(" ldaa f%d" % i)
            fwd.append(" ldaa <f%d" % i)
            fwd.append(" ldx >f%d" % i)
            fwd.append(" beq f%d" % i)
        else:
            fwd.append(" lda f%d" % i)
            fwd.append(" bam f%d" % i)
    for i in range(40):
        fwd.append("f%d nop" % i)
    src["forward_references"] = ("\n".join(fwd) + "\n").encode()
    ops = [" opt c", " nop", " opt nol", " nop", " opt l", " opt noc", " nop", " opt contc",
           " nop", " opt noc,nol", " nop", " opt l,c,s", " page", " nop", " pag",
           " opt cre", " opt NOL,S", " opt l", " nam x", " name y"]
    src["options_in_source"] = ("\n".join(ops) + "\n").encode()
    names = []
    for n in range(1, 18):
        names.append("n" * n)
        names.append("n" * (n - 1) + "m")
    xref = ["%s equ %d" % (name, i) for i, name in enumerate(names)]
    xref += [" fdb %s" % name for name in names for _ in range(3)]
    xref += ["many equ 1"] + [" fdb many"] * 45
    xref += ["a_b.c$d equ 2", "_x equ 3", ".y equ 4", " fdb a_b.c$d,_x,.y"]
    src["symbol_names"] = ("\n".join(xref) + "\n").encode()
    # Symbols that end a line of 511 characters, the most a line keeps, and
    # of one more.
    at_end = []
    for n in range(1, 17):
        name = "e" * n
        at_end.append("%s equ %d" % (name[:15], n))
        for total in (511, 512):
            pairs = (total - 7 - n) // 2
            digits = total - 6 - 2 * pairs - n
            at_end.append(" fdb " + "1" * digits + "," + "1," * pairs + name)
    src["symbols_at_line_end"] = ("\n".join(at_end) + "\n").encode()
    rng = random.Random(3)
    many = []
    pool = []
    for i in range(6000):
        name = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz_.0123456789")
                       for _ in range(rng.randrange(0, 14)))
        name = rng.choice("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_.") + name
        pool.append(name)
        many.append("%s equ %d" % (name, i))
    for i in range(6000):
        many.append(" fdb %s,%s" % (rng.choice(pool), rng.choice(pool)))
    src["thousands_of_symbols"] = ("\n".join(many) + "\n").encode()
    mnemonics = A_MNEMONICS if target == "a" else b_mnemonics()
    lines = []
    for m in mnemonics + DIRECTIVES:
        if m in ("end", "page", "pag"):
            continue
        for form in (m, m.upper(), m.capitalize()):
            lines.append(" %s 1" % form)
    for bad in ("ldaaa", "lda ", "abcdefgh", "abcdefghi", "ab", "a", "zzzzzzzz", "LDAA\x01"):
        lines.append(" %s 1" % bad)
    src["every_mnemonic"] = ("\n".join(lines) + "\n").encode()
    return src


def assembler_cases(inputs_dir, quick):
    cases = []
    full_sets = every_option_set()
    for target, program, generator in (("a", "asm-a", gen_program), ("b", "asm-b", gen_program_b)):
        sizes = (100_000,) if quick else (100_000, 1_000_000)
        for lines in sizes:
            path = os.path.join(inputs_dir, "%s_%d.asm" % (program, lines))
            with open(path, "w", newline="\n") as f:
                f.write("\n".join(generator.program(lines)) + "\n")
            with open(path, "rb") as f:
                crlf = f.read().replace(b"\n", b"\r\n")
            crlf_path = path[:-4] + "_crlf.asm"
            with open(crlf_path, "wb") as f:
                f.write(crlf)
            for options in full_sets:
                cases.append(Case("%s %d lines %s" % (program, lines, " ".join(options)), program,
                                  ["prog.asm"] + options, {"prog.asm": path}))
            cases.append(Case("%s %d lines CR LF" % (program, lines), program,
                              ["prog.asm", "-", "c", "s"], {"prog.asm": crlf_path}))

        sources = {}
        for path in sorted(os.listdir(os.path.join(ROOT, "examples", "target_" + target))):
            if path.endswith(".asm"):
                with open(os.path.join(ROOT, "examples", "target_" + target, path), "rb") as f:
                    text = f.read()
                sources["example_" + path[:-4]] = text
                sources["example_" + path[:-4] + "_crlf"] = text.replace(b"\n", b"\r\n")
        sources.update(edge_sources(target))
        mnemonics = A_MNEMONICS if target == "a" else b_mnemonics()
        operands = A_OPERANDS if target == "a" else B_OPERANDS
        for seed in range(6):
            sources["random_%d" % seed] = random_program(random.Random(seed), mnemonics,
                                                         operands, 400)
        for name, text in sorted(sources.items()):
            for options in full_sets:
                cases.append(Case("%s %s %s" % (program, name, " ".join(options)), program,
                                  ["src.asm"] + options, {"src.asm": text}))
        if target == "a":
            ex = os.path.join(ROOT, "examples", "target_a")
            two = {"romsum.asm": os.path.join(ex, "romsum.asm"),
                   "hexout.asm": os.path.join(ex, "hexout.asm")}
            for options in ([], ["-", "s"], ["-", "nol", "gnu"]):
                cases.append(Case("asm-a two sources " + " ".join(options), program,
                                  ["romsum.asm", "hexout.asm"] + options, two))
                cases.append(Case("asm-a missing second source " + " ".join(options), program,
                                  ["romsum.asm", "absent.asm"] + options, two))
            ends = {"x.asm": b"s nop\n end s\n", "y.asm": b" nop\n end s\n",
                    "z.asm": b"t nop\n end t\n"}
            for second in ("y.asm", "z.asm"):
                cases.append(Case("asm-a two entry points " + second, program,
                                  ["x.asm", second, "-", "s"], ends))
        for args in ([], ["--help"], ["--version"], ["-h"], ["absent.asm"]):
            cases.append(Case("%s %s" % (program, " ".join(args) or "no arguments"), program,
                              args, {}))
    return cases


def corpus_cases(program, option_sets):
    folder = os.path.join(ROOT, "fuzz", "corpus", program)
    cases = []
    if not os.path.isdir(folder):
        return cases
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        for options in option_sets:
            if program == "srec-bin":
                cases.append(Case("srec-bin corpus %s" % name, program, ["in.s19"],
                                  {"in.s19": path}))
            else:
                cases.append(Case("%s corpus %s %s" % (program, name, " ".join(options)),
                                  program, ["src.asm"] + options, {"src.asm": path}))
    return cases


# --- S-record inputs ---------------------------------------------------------

def srec(kind, address, data, count=None):
    digits = {"1": 4, "2": 6, "3": 8}[kind]
    if count is None:
        count = (len(data) + digits // 2 + 1) & 0xFF
    body = bytes([count])
    body += address.to_bytes(digits // 2, "big") + data
    return "S%s%s%02X" % (kind, body.hex().upper(), ~sum(body) & 0xFF)


def malformed_srecords():
    d16 = bytes(range(16))
    d32 = bytes(range(100, 132))
    good = [srec("1", 0x100, d16), srec("1", 0x120, d16)]
    files = {}

    def lines(*items, end="S9030000FC", sep="\r\n"):
        return (sep.join(list(items) + ([end] if end else [])) + sep).encode()

    files["plain"] = lines(*good)
    files["lf_only"] = lines(*good, sep="\n")
    files["lower_case"] = lines(good[0].lower(), good[1])
    files["invalid_digit"] = lines(good[0][:12] + "G" + good[0][13:], good[1])
    files["invalid_digit_after_s9"] = lines(*good) + lines(good[0][:12] + "G" + good[0][13:],
                                                           end=None)
    files["odd_digits"] = lines(good[0][:-3] + good[0][-2:], good[1])
    files["odd_digits_twice_closed"] = lines(good[0][:-3] + good[0][-2:], good[1]) + \
        lines(srec("1", 0x200, d16))
    for i, short in enumerate(("S1", "S", "S10", "S1030", "S103000", "S1030000", "S2", "S3FF",
                               "S9", "S7", "S8", "S0", "S5")):
        files["short_line_%d" % i] = lines(good[0], short, good[1])
    bad = good[0][:12] + "G" + good[0][13:]
    files["invalid_digit_between_closes"] = lines(*good) + lines(bad)
    files["invalid_digit_before_two_closes"] = lines(bad) + lines(*good)
    files["invalid_digit_odd_place"] = lines(good[0][:13] + "g" + good[0][14:])
    files["unknown_types"] = lines("S5030001FB", "S4", "S6030000FC", *good)
    files["s7_closes"] = lines(srec("3", 0x100, d16), end="S70500000000FA")
    files["s8_closes"] = lines(srec("2", 0x100, d16), end="S804000000FB")
    files["two_closes"] = lines(*good) + lines(srec("1", 0x300, d16))
    files["after_last_close"] = lines(*good) + lines(srec("1", 0x300, d16), end=None)
    files["no_close"] = lines(*good, end=None)
    files["overlap"] = lines(srec("1", 0x100, d16), srec("1", 0x108, d16))
    files["same_address"] = lines(srec("1", 0x100, d16), srec("1", 0x100, d16))
    files["back_to_back"] = lines(srec("1", 0x110, d16), srec("1", 0x100, d16))
    files["empty_record"] = lines(srec("1", 0x100, b""), srec("1", 0x200, d16),
                                  srec("1", 0x300, b""))
    files["s0_and_comments"] = lines("S00600004844521B", "; comment", "", "s1 lower",
                                     "  S1 indented", *good)
    files["cr_inside"] = (good[0][:10] + "\r" + good[0][10:] + "\r\r\n" + good[1] +
                          "\nS9030000FC\r").encode()
    files["nul_inside"] = lines(good[0][:10] + "\0" + good[0][10:], good[1])
    files["ctrl_z"] = lines(good[0]) + b"\x1a" + lines(good[1])
    files["ctrl_z_mid_line"] = lines(good[0], good[1][:8] + "\x1a" + good[1][8:])
    files["trailing_blanks"] = lines(good[0] + "  \t", good[1] + " ")
    files["blank_inside"] = lines(good[0][:12] + " " + good[0][13:], good[1])
    files["long_line"] = lines(srec("1", 0x100, bytes(range(60))), srec("3", 0x1000,
                                                                       bytes(range(200))))
    files["very_long_line"] = lines(srec("1", 0x100, bytes(range(256)) * 40), *good[1:])
    files["bad_address"] = lines("S113G1000102030405060708090A0B0C0D0E0F00", *good)
    files["top_of_memory"] = lines(srec("3", 0xFFFFFFF0, d16))
    files["beyond_top"] = lines(srec("3", 0xFFFFFFF8, d16))
    files["count_wrong"] = lines(srec("1", 0x100, d16, count=3), srec("2", 0x200, d32, count=0))
    files["mixed_kinds"] = lines(srec("2", 0x10000, d32), srec("3", 0x20000, d32),
                                 srec("1", 0x100, d32))
    files["empty"] = b""
    files["only_close"] = b"S9030000FC\r\n"
    files["no_last_line_feed"] = lines(*good)[:-2]
    rng = random.Random(5)
    shuffled = [srec("1", 0x1000 + 16 * i, bytes(rng.randrange(256) for _ in range(16)))
                for i in range(300)]
    rng.shuffle(shuffled)
    files["shuffled"] = lines(*shuffled)
    return files


def srec_cases(inputs_dir, objects, quick):
    cases = []
    for i, path in enumerate(objects):
        cases.append(Case("srec-bin object %d (%s)" % (i, os.path.basename(path)), "srec-bin",
                          ["prog.s19"], {"prog.s19": path}))
    for count in ((1000,) if quick else (1000, 100_000)):
        folder = os.path.join(inputs_dir, "records_%d" % count)
        os.makedirs(folder, exist_ok=True)
        gen_records.write_files(folder, count)
        for name in ("ASC.S19", "DESC.S19"):
            cases.append(Case("srec-bin %d records %s" % (count, name), "srec-bin", [name],
                              {name: os.path.join(folder, name)}))
    files = malformed_srecords()
    for name, text in sorted(files.items()):
        cases.append(Case("srec-bin %s" % name, "srec-bin", ["m.S19"], {"m.S19": text}))
    cases.append(Case("srec-bin several files", "srec-bin",
                      ["a.S19", "b.s19", "c.srec", "d.S19.bak"],
                      {"a.S19": files["plain"], "b.s19": files["two_closes"],
                       "c.srec": files["s8_closes"], "d.S19.bak": files["odd_digits"]}))
    cases.append(Case("srec-bin stop in the second file", "srec-bin", ["a.S19", "b.S19", "c.S19"],
                      {"a.S19": files["plain"], "b.S19": files["overlap"],
                       "c.S19": files["plain"]}))
    cases.append(Case("srec-bin lost records then more", "srec-bin", ["a.S19", "b.S19"],
                      {"a.S19": files["after_last_close"], "b.S19": files["plain"]}))
    cases.append(Case("srec-bin missing file", "srec-bin", ["a.S19", "absent.S19"],
                      {"a.S19": files["plain"]}))
    cases.append(Case("srec-bin bad suffix", "srec-bin", ["x.hex"], {"x.hex": files["plain"]}))
    cases.append(Case("srec-bin dotted names", "srec-bin", [".S19", "sub/p.q.S19"],
                      {".S19": files["plain"], "sub/p.q.S19": files["plain"]}))
    for args in ([], ["--help"], ["--version"], ["-V"]):
        cases.append(Case("srec-bin %s" % (" ".join(args) or "no arguments"), "srec-bin", args,
                          {}))
    return cases


# --- running and comparing ---------------------------------------------------

# A damaged S-record file can ask for an image of 4 GiB (an S9 fills from
# address 0 up to its records). Both programs then meet this limit at the same
# byte and report a failed write, which compares as well as the image would.
FILE_SIZE_LIMIT = 256 << 20


def limit_file_size():
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))


def run_case(case, exe, folder):
    """Runs the case in folder; gives (status, stdout path, stderr path)."""
    work = os.path.join(folder, "run")
    os.makedirs(work)
    for name, content in case.files.items():
        target = os.path.join(work, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if isinstance(content, bytes):
            with open(target, "wb") as f:
                f.write(content)
        else:
            shutil.copyfile(content, target)
    out, err = os.path.join(folder, "stdout"), os.path.join(folder, "stderr")
    with open(out, "wb") as o, open(err, "wb") as e:
        status = subprocess.run([case.program] + case.args, executable=exe, cwd=work,
                                stdout=o, stderr=e, stdin=subprocess.DEVNULL,
                                preexec_fn=limit_file_size, timeout=600).returncode
    return status, out, err


def folder_files(folder):
    found = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            found[os.path.relpath(path, folder)] = path
    return found


def first_difference(a_path, b_path):
    """None when the files agree, else where they part: the offset, and the
    line of each there (at most 160 bytes of it). Read in pieces, as an image
    may be large and hold no line feed at all."""
    chunk = 1 << 20
    with open(a_path, "rb") as a, open(b_path, "rb") as b:
        offset = 0
        while True:
            pa, pb = a.read(chunk), b.read(chunk)
            if pa != pb:
                break
            if not pa:
                return None
            offset += len(pa)
        at = offset + next((i for i in range(min(len(pa), len(pb))) if pa[i] != pb[i]),
                           min(len(pa), len(pb)))

        def line_around(f):
            start = max(0, at - 80)
            f.seek(start)
            text = f.read(160)
            before = text[:at - start].rfind(b"\n")
            return text[before + 1:].split(b"\n")[0]

        return "byte %d: old %r, new %r" % (at, line_around(a), line_around(b))


def keep_object(path, objects_dir):
    """Keeps one copy of each object file, named by its digest."""
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:16]
    target = os.path.join(objects_dir, digest + ".s19")
    if not os.path.exists(target):
        shutil.copyfile(path, target + ".part%d" % threading.get_ident())
        os.replace(target + ".part%d" % threading.get_ident(), target)


def compare_case(case, exes, scratch, index, objects_dir):
    root = os.path.join(scratch, "case%06d" % index)
    results = {}
    try:
        for side in ("old", "new"):
            folder = os.path.join(root, side)
            os.makedirs(folder)
            results[side] = run_case(case, exes[side][case.program], folder)
        problems = []
        if results["old"][0] != results["new"][0]:
            problems.append("exit status: old %d, new %d" % (results["old"][0], results["new"][0]))
        for i, stream in ((1, "stdout"), (2, "stderr")):
            diff = first_difference(results["old"][i], results["new"][i])
            if diff:
                problems.append("%s %s" % (stream, diff))
        files = {side: folder_files(os.path.join(root, side, "run")) for side in results}
        if sorted(files["old"]) != sorted(files["new"]):
            problems.append("files: old %s, new %s" % (sorted(files["old"]), sorted(files["new"])))
        for name in sorted(set(files["old"]) & set(files["new"])):
            diff = first_difference(files["old"][name], files["new"][name])
            if diff:
                problems.append("%s %s" % (name, diff))
            if name.endswith(".s19") and name not in case.files and objects_dir:
                keep_object(files["old"][name], objects_dir)
        return problems
    finally:
        shutil.rmtree(root, ignore_errors=True)


def run_all(cases, exes, scratch, jobs, show, report, objects_dir=None):
    """Runs the cases; gives the number that differ. Object files written are
    kept in objects_dir, one of each."""
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        futures = [pool.submit(compare_case, case, exes, scratch, i, objects_dir)
                   for i, case in enumerate(cases)]
        for case, future in zip(cases, futures):
            problems = future.result()
            if problems:
                failed += 1
                if failed <= show:
                    report.append("FAIL %s: %s %s\n  %s" % (case.name, case.program,
                                                           " ".join(case.args),
                                                           "\n  ".join(problems)))
    return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new", nargs="?", help="a revision; the working tree when left out")
    parser.add_argument("--quick", action="store_true",
                        help="leave out the 1,000,000-line programs and the fuzz corpora")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--show", type=int, default=10, help="differing cases to show")
    args = parser.parse_args()

    old_sha, old_dir = revision.build_revision(args.old)
    if args.new:
        new_sha, new_dir = revision.build_revision(args.new)
    else:
        new_sha, new_dir = "working tree", revision.build_current()
    exes = {"old": revision.programs(old_dir), "new": revision.programs(new_dir)}
    scratch = tempfile.mkdtemp(prefix="compare-")
    report = []
    try:
        inputs = os.path.join(scratch, "inputs")
        os.makedirs(inputs)
        cases = assembler_cases(inputs, args.quick)
        if not args.quick:
            for program in ("asm-a", "asm-b"):
                cases += corpus_cases(program, [["-", "c", "s"], ["-", "nol", "gnu"]])
        objects = os.path.join(scratch, "objects")
        os.makedirs(objects)
        failed = run_all(cases, exes, scratch, args.jobs, args.show, report, objects)
        total = len(cases)
        object_paths = [os.path.join(objects, name) for name in sorted(os.listdir(objects))]
        more = srec_cases(inputs, object_paths, args.quick)
        if not args.quick:
            more += corpus_cases("srec-bin", [[]])
        more_failed = run_all(more, exes, scratch, args.jobs, max(0, args.show - failed), report)
        failed += more_failed
        total += len(more)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    print("old: %s (%s)\nnew: %s (%s)" % (args.old, old_sha[:12], args.new or "working tree",
                                         new_sha[:12]))
    print("%d cases (%d object files given to srec-bin)" % (total, len(object_paths)))
    for line in report:
        print(line)
    if failed:
        print("FAIL: %d of %d cases differ" % (failed, total))
        return 1
    print("PASS: all %d cases agree" % total)
    return 0


if __name__ == "__main__":
    sys.exit(main())
