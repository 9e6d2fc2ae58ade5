#!/usr/bin/env python3
"""Times asm-a on generated programs of 100,000 and 1,000,000 lines.

Each program is assembled several times with the listing sent to /dev/null
and again with "- nol"; the script prints the median times, the lines per
second and the ratio of the 1,000,000-line time to the 100,000-line time.
Aims: at least 3,000,000 lines a second with the listing on, and ten times
the lines in at most eleven times the time.

usage: run_bench.py [--asm PATH] [--runs N]

Without --asm the script configures and builds a Release tree in
build-release/ beside this repository's sources and times its asm-a.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import gen_program  # noqa: E402

SIZES = [100_000, 1_000_000]
MODES = [("listing", []), ("nol", ["-", "nol"])]


def build_release():
    build = os.path.join(REPO, "build-release")
    subprocess.run(["cmake", "-S", REPO, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "asm-a"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "asm-a")


def time_runs(asm, source, options, runs, cwd):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run([asm, source] + options, cwd=cwd, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
        if done.returncode != 0:
            sys.exit("asm-a failed with status %d on %s" % (done.returncode, source))
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--asm", help="asm-a to time (default: build a Release tree)")
    parser.add_argument("--runs", type=int, default=7, help="runs per case (default 7)")
    args = parser.parse_args()
    asm = os.path.abspath(args.asm) if args.asm else build_release()

    with tempfile.TemporaryDirectory(prefix="asm-bench-") as work:
        sources = {}
        for lines in SIZES:
            name = "prog%d.asm" % lines
            with open(os.path.join(work, name), "w", newline="\n") as f:
                f.write("\n".join(gen_program.program(lines)) + "\n")
            sources[lines] = name

        medians = {}
        print("%-8s %10s %10s %14s" % ("mode", "lines", "median s", "lines/s"))
        for mode, options in MODES:
            for lines in SIZES:
                t = time_runs(asm, sources[lines], options, args.runs, work)
                medians[mode, lines] = t
                print("%-8s %10d %10.4f %14.0f" % (mode, lines, t, lines / t))

        print()
        big, small = SIZES[1], SIZES[0]
        for mode, _ in MODES:
            ratio = medians[mode, big] / medians[mode, small]
            print("%-8s time ratio %dx lines: %.2f (aim <= 11)" % (mode, big // small, ratio))
        rate = big / medians["listing", big]
        print("listing  %.0f lines/s on %d lines (aim >= 3000000)" % (rate, big))


if __name__ == "__main__":
    main()
