#!/usr/bin/env python3
"""Times srec-bin beside objcopy and srec_cat on 100,000 records in ascending
and in descending order and prints median wall times and peak memory.

usage: run_bench.py [--srec-bin build/srec-bin] [--runs 7] [--records 100000]

Peak memory comes from /usr/bin/time -v when it is there, otherwise from the
rusage of the finished child."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import gen_records

TIME = "/usr/bin/time"


def run_once(cmd, cwd):
    """Gives (seconds, peak resident kilobytes) of one run of cmd."""
    if os.access(TIME, os.X_OK):
        report = os.path.join(cwd, ".time")
        start = time.perf_counter()
        subprocess.run([TIME, "-v", "-o", report] + cmd, cwd=cwd, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        with open(report) as f:
            for line in f:
                if "Maximum resident set size" in line:
                    return seconds, int(line.split(":")[1])
        raise RuntimeError("no peak memory in the report of " + TIME)
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        raise subprocess.CalledProcessError(status, cmd)
    return seconds, usage.ru_maxrss


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_exe = os.path.join(here, "..", "..", "build", "srec-bin")
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--srec-bin", default=default_exe)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--records", type=int, default=100000)
    args = parser.parse_args()
    exe = os.path.abspath(args.srec_bin)

    with tempfile.TemporaryDirectory() as work:
        low, end = gen_records.write_files(work, args.records)
        tools = [("srec-bin", lambda f: [exe, f], lambda f: f[:-4] + ".bin")]
        if shutil.which("objcopy"):
            tools.append(("objcopy", lambda f: ["objcopy", "-I", "srec", "-O", "binary",
                                                "--gap-fill", "0xff", f, "objcopy.bin"],
                          lambda f: "objcopy.bin"))
        if shutil.which("srec_cat"):
            tools.append(("srec_cat", lambda f: ["srec_cat", f, "-fill", "0xFF", hex(low),
                                                 hex(end), "-offset", "-" + hex(low), "-o",
                                                 "srec_cat.bin", "-binary"],
                          lambda f: "srec_cat.bin"))

        print("%d records, image of %d bytes, median of %d runs"
              % (args.records, end - low, args.runs))
        print("%-10s %-11s %12s %14s" % ("tool", "order", "median ms", "peak RSS KiB"))
        for order in ("ASC.S19", "DESC.S19"):
            reference = None
            for name, command, output in tools:
                samples = [run_once(command(order), work) for _ in range(args.runs)]
                with open(os.path.join(work, output(order)), "rb") as f:
                    image = f.read()
                if reference is None:
                    reference = image
                elif image != reference:
                    print("warning: %s image differs from srec-bin's" % name, file=sys.stderr)
                print("%-10s %-11s %12.1f %14d" % (
                    name, "ascending" if order == "ASC.S19" else "descending",
                    1000 * statistics.median(s for s, _ in samples),
                    max(m for _, m in samples)))


if __name__ == "__main__":
    main()
