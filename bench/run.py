#!/usr/bin/env python3
"""All benchmarks behind one command: builds the programs (Release) into
build-bench/, generates the inputs, runs each case several times and prints a
table of medians with peak memory, then checks the bars.

usage: bench/run.py [--runs 11] [--keep] [--against REV]

Cases:
  - asm-a and asm-b on generated programs of 100,000 and 1,000,000 lines,
    with the listing on (to /dev/null) and with "- nol"; with --against,
    also of 4,000,000 lines, with the listing and with "- nol nocre";
  - asm-a on 50,000 labels defined in ascending and in random name order;
  - srec-bin, objcopy and srec_cat on 100,000 S-records, ascending and
    descending (the two tools only when installed);
  - asm-a on a 10-line program, where the time is the process's start-up
    (loading, the sweep of stale temporaries) more than its work.

With --against REV, the committed tree of REV is built beside the working
tree (bench/revision.py) and every case of the three programs runs on both,
old and new in turn, so that both see the same machine at the same time; the
table then gives the medians of both, the ratios new/old of processor time
and of wall time (the median of the rounds' ratios) and of peak memory. The
bars above are not checked in that mode.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(HERE, "asm"))
sys.path.insert(0, os.path.join(HERE, "srec"))

import gen_program  # noqa: E402
import gen_program_b  # noqa: E402
import gen_records  # noqa: E402
import revision  # noqa: E402

MIN_LINES_PER_SECOND = 3_000_000
MAX_SCALE_RATIO = 11.0
MAX_LABEL_RATIO = 1.3
MIN_SRECCAT_SPEEDUP = 10.0


TIME = "/usr/bin/time"


def seconds_of(cmd, cwd):
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        subprocess.run(cmd, cwd=cwd, stdout=null, stderr=null)
        return time.perf_counter() - start


def cpu_and_wall_seconds(cmd, cwd):
    """User plus system time of the child alone, and the wall time: on a
    machine that others share, the processor time is the steadier measure."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        child = subprocess.Popen(cmd, cwd=cwd, stdout=null, stderr=null)
        _, _, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        child.returncode = 0
    return usage.ru_utime + usage.ru_stime, wall


def peak_kib(cmd, cwd):
    """Peak resident memory of one run, from /usr/bin/time: the rusage of a
    child forked from this script would count the script's own memory too."""
    if not os.access(TIME, os.X_OK):
        return 0
    report = os.path.join(cwd, ".peak")
    with open(os.devnull, "wb") as null:
        subprocess.run([TIME, "-f", "%M", "-o", report] + cmd, cwd=cwd, stdout=null, stderr=null)
    with open(report) as f:
        return int(f.read().split()[-1])


def measure(cmd, cwd, runs):
    """Median seconds of several runs after one to warm the caches, and the
    peak memory of one more."""
    seconds_of(cmd, cwd)
    times = [seconds_of(cmd, cwd) for _ in range(runs)]
    return statistics.median(times), peak_kib(cmd, cwd)


# Small enough that a make build of many such files pays mostly for starting
# the program each time.
STARTUP_PROGRAM = [
    "        org   $0100",
    "D0      equ   $40",
    "start   ldaa  #$25        load a constant",
    "        staa  D0",
    "        ldx   #table",
    "loop    inx",
    "        bne   loop",
    "        jsr   start",
    "table   fcb   1,2,$25",
    "        end   start",
]


def startup_source(folder):
    path = os.path.join(folder, "startup.asm")
    write_lines(path, STARTUP_PROGRAM)
    return path


def write_lines(path, lines):
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def label_sources(folder, count):
    names = ["lab%06d" % i for i in range(count)]
    shuffled = list(range(count))
    random.Random(7).shuffle(shuffled)
    paths = {}
    for order, definitions in (("ascending", range(count)), ("random", shuffled)):
        path = os.path.join(folder, "labels_%s.asm" % order)
        with open(path, "w") as f:
            for i in definitions:
                f.write("%s equ %d\n" % (names[i], i))
            for i in shuffled:
                f.write(" fdb %s\n" % names[i])
        paths[order] = path
    return paths


def comparison_cases(work):
    """The cases of the three programs as (name, program, arguments), with
    their inputs written to work."""
    cases = []
    for target, generator in (("asm-a", gen_program), ("asm-b", gen_program_b)):
        for lines in (100_000, 1_000_000):
            src = os.path.join(work, "%s_%d.asm" % (target, lines))
            write_lines(src, generator.program(lines))
            for mode, extra in (("listing", []), ("nol", ["-", "nol"])):
                cases.append(("%s %d lines, %s" % (target, lines, mode), target, [src] + extra))
        # Where the tables outgrow the caches; the listing with the
        # cross-reference, and without both, where memory should not grow
        # with the lines.
        src = os.path.join(work, "%s_4000000.asm" % target)
        write_lines(src, generator.program(4_000_000))
        for mode, extra in (("listing", []), ("nol nocre", ["-", "nol", "nocre"])):
            cases.append(("%s 4000000 lines, %s" % (target, mode), target, [src] + extra))
    for order, src in label_sources(work, 50_000).items():
        cases.append(("asm-a 50,000 labels, %s" % order, "asm-a", [src, "-", "nol"]))
    gen_records.write_files(work, 100_000)
    for order, name in (("ascending", "ASC.S19"), ("descending", "DESC.S19")):
        cases.append(("srec-bin 100,000 records, %s" % order, "srec-bin",
                      [os.path.join(work, name)]))
    cases.append(("asm-a 10 lines (start-up)", "asm-a", [startup_source(work)]))
    return cases


def compare(args):
    sha, old_dir = revision.build_revision(args.against)
    old, new = revision.programs(old_dir), revision.programs(revision.build_current())
    work = tempfile.mkdtemp(prefix="bench-")
    rows = []
    try:
        for case, program, arguments in comparison_cases(work):
            commands = {"old": [old[program]] + arguments, "new": [new[program]] + arguments}
            times = {"old": [], "new": []}
            walls = {"old": [], "new": []}
            for side in ("old", "new"):
                seconds_of(commands[side], work)
            # Taking turns, and each first in every other round, so that a
            # change of the machine's load falls on both alike.
            for i in range(args.runs):
                for side in ("old", "new") if i % 2 == 0 else ("new", "old"):
                    cpu, wall = cpu_and_wall_seconds(commands[side], work)
                    times[side].append(cpu)
                    walls[side].append(wall)
            seconds = {side: statistics.median(times[side]) for side in times}
            # The ratio of each round, old and new run next to each other, and
            # their median: a change of load that lasts a while falls on both
            # runs of a round alike.
            ratio = statistics.median(n / o for o, n in zip(times["old"], times["new"]))
            wall = statistics.median(n / o for o, n in zip(walls["old"], walls["new"]))
            kib = {side: statistics.median(peak_kib(commands[side], work) for _ in range(3))
                   for side in times}
            rows.append((case, "%.4f" % seconds["old"], "%.4f" % seconds["new"], "%.3f" % ratio,
                         "%.3f" % wall, "%d" % kib["old"],
                         "%d" % kib["new"],
                         "%.3f" % (kib["new"] / kib["old"]) if kib["old"] else "-"))
    finally:
        if args.keep:
            print("inputs kept in", work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("old: %s (%s), new: the working tree; %d rounds of one run each: medians of the\n"
          "processor time (user + system), and medians of the rounds' ratios of processor\n"
          "and of wall time\n" % (args.against, sha[:12], args.runs))
    header = ("case", "old s", "new s", "time new/old", "wall new/old", "old KiB", "new KiB",
              "memory new/old")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    for r in [header] + rows:
        print("  ".join(col.ljust(w) if i == 0 else col.rjust(w)
                        for i, (col, w) in enumerate(zip(r, widths))))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--keep", action="store_true", help="keep the generated inputs")
    parser.add_argument("--against", metavar="REV",
                        help="compare with the programs of revision REV")
    args = parser.parse_args()

    if args.against:
        return compare(args)
    bin_dir = revision.build_current()
    work = tempfile.mkdtemp(prefix="bench-")
    rows = []
    failures = []

    def row(case, seconds, kib, rate=""):
        rows.append((case, "%.4f" % seconds, rate, str(kib)))

    try:
        for target, generator in (("asm-a", gen_program), ("asm-b", gen_program_b)):
            exe = os.path.join(bin_dir, target)
            times = {}
            for lines in (100_000, 1_000_000):
                src = os.path.join(work, "%s_%d.asm" % (target, lines))
                write_lines(src, generator.program(lines))
                for mode, extra in (("listing", []), ("nol", ["-", "nol"])):
                    seconds, kib = measure([exe, src] + extra, work, args.runs)
                    rate = lines / seconds
                    times[(lines, mode)] = seconds
                    row("%s %d lines, %s" % (target, lines, mode), seconds, kib,
                        "%.0f lines/s" % rate)
                    if mode == "listing" and rate < MIN_LINES_PER_SECOND:
                        failures.append("%s %d lines: %.0f lines/s with the listing" %
                                        (target, lines, rate))
                if times[(lines, "nol")] >= times[(lines, "listing")]:
                    failures.append("%s %d lines: - nol is not faster" % (target, lines))
            ratio = times[(1_000_000, "listing")] / times[(100_000, "listing")]
            rows.append(("%s 10x / 1x time" % target, "", "%.2f" % ratio, ""))
            if ratio > MAX_SCALE_RATIO:
                failures.append("%s: 10x lines took %.2f times as long" % (target, ratio))

        exe = os.path.join(bin_dir, "asm-a")
        label_times = {}
        for order, src in label_sources(work, 50_000).items():
            seconds, kib = measure([exe, src, "-", "nol"], work, args.runs)
            label_times[order] = seconds
            row("asm-a 50,000 labels, %s" % order, seconds, kib)
        ratio = label_times["ascending"] / label_times["random"]
        rows.append(("labels ascending / random", "", "%.2f" % ratio, ""))
        if ratio > MAX_LABEL_RATIO:
            failures.append("ascending labels took %.2f times random" % ratio)

        low, end = gen_records.write_files(work, 100_000)
        for order, name in (("ascending", "ASC.S19"), ("descending", "DESC.S19")):
            src = os.path.join(work, name)
            tools = [("srec-bin", [os.path.join(bin_dir, "srec-bin"), src])]
            if shutil.which("objcopy"):
                tools.append(("objcopy", ["objcopy", "-I", "srec", "-O", "binary",
                                          "--gap-fill", "0xff", src,
                                          os.path.join(work, "objcopy.bin")]))
            if shutil.which("srec_cat"):
                tools.append(("srec_cat", ["srec_cat", src, "-fill", "0xFF", hex(low), hex(end),
                                           "-offset", hex(-low), "-o",
                                           os.path.join(work, "srec_cat.bin"), "-binary"]))
            speeds = {}
            for name, cmd in tools:
                seconds, kib = measure(cmd, work, args.runs)
                speeds[name] = seconds
                row("%s 100,000 records, %s" % (name, order), seconds, kib)
            if "objcopy" in speeds and speeds["srec-bin"] > speeds["objcopy"]:
                failures.append("srec-bin slower than objcopy (%s)" % order)
            if "srec_cat" in speeds and speeds["srec_cat"] / speeds["srec-bin"] < MIN_SRECCAT_SPEEDUP:
                failures.append("srec-bin less than ten times as fast as srec_cat (%s)" % order)

        seconds, kib = measure([os.path.join(bin_dir, "asm-a"), startup_source(work)], work,
                               args.runs)
        row("asm-a 10 lines (start-up)", seconds, kib)
    finally:
        if args.keep:
            print("inputs kept in", work)
        else:
            shutil.rmtree(work, ignore_errors=True)

    widths = [max(len(r[i]) for r in rows + [("case", "median s", "rate", "peak KiB")])
              for i in range(4)]
    header = ("case", "median s", "rate", "peak KiB")
    for r in [header] + rows:
        print("  ".join(col.ljust(w) if i == 0 else col.rjust(w)
                        for i, (col, w) in enumerate(zip(r, widths))))
    if failures:
        print("\nbars missed:")
        for f in failures:
            print("  " + f)
        return 1
    print("\nall bars met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
