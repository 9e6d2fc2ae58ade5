#!/usr/bin/env python3
"""Times asm-a on 50,000 labels defined in ascending name order and on the
same labels defined in random order, and prints the median wall times and
their ratio (ascending / random). Symbol look-ups must not depend on the
order of definition: the ratio should stay at or below 1.3.

usage: run_bench.py [--asm-a build/asm-a] [--runs 7] [--labels 50000]

Both sources use every label once, in the same shuffled order, after all
definitions; the runs use the option words "- nol"."""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

LIMIT = 1.3


def write_source(path, names, definition_order, use_order):
    with open(path, "w") as f:
        for i in definition_order:
            f.write("%s equ %d\n" % (names[i], i))
        for i in use_order:
            f.write(" fdb %s\n" % names[i])


def run_once(exe, source, cwd):
    start = time.perf_counter()
    proc = subprocess.run([exe, source, "-", "nol"], cwd=cwd, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if proc.returncode != 0:
        raise RuntimeError("%s %s ended with status %d" % (exe, source, proc.returncode))
    return seconds


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--asm-a", default=os.path.join(here, "..", "..", "build", "asm-a"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--labels", type=int, default=50000)
    args = parser.parse_args()
    exe = os.path.abspath(args.asm_a)

    count = args.labels
    names = ["L%05d" % i for i in range(count)]
    rng = random.Random(1)
    shuffled = list(range(count))
    rng.shuffle(shuffled)
    uses = list(range(count))
    rng.shuffle(uses)

    with tempfile.TemporaryDirectory() as work:
        write_source(os.path.join(work, "ascending.asm"), names, range(count), uses)
        write_source(os.path.join(work, "random.asm"), names, shuffled, uses)
        times = {"ascending": [], "random": []}
        # Interleaved runs, so a slow moment of the machine hits both alike.
        for _ in range(args.runs):
            for kind in times:
                times[kind].append(run_once(exe, kind + ".asm", work))

    ascending = statistics.median(times["ascending"])
    shuffled_time = statistics.median(times["random"])
    ratio = ascending / shuffled_time
    print("labels:     %d, %d runs each, median wall time" % (count, args.runs))
    print("ascending:  %.4f s" % ascending)
    print("random:     %.4f s" % shuffled_time)
    print("ratio:      %.3f (limit %.1f)" % (ratio, LIMIT))
    return 0 if ratio <= LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
