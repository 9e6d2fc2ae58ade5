#!/usr/bin/env python3
"""Writes S-record files of N data records (default 100,000) for the
srec-bin benchmark: ASC.S19 in ascending and DESC.S19 in descending address
order. The records are S2 records of 32 bytes with a 16-byte hole after every
hundredth one, so the image (about 3.2 MB) has holes to fill."""

import argparse
import os
import random


def record(address, data):
    body = bytes([len(data) + 4, address >> 16 & 0xFF, address >> 8 & 0xFF, address & 0xFF]) + data
    checksum = ~sum(body) & 0xFF
    return "S2" + body.hex().upper() + "%02X\r\n" % checksum


def make_records(count, seed=1):
    rng = random.Random(seed)
    lines, address = [], 0x1000
    for i in range(count):
        data = bytes(rng.randrange(256) for _ in range(32))
        lines.append(record(address, data))
        address += 32 + (16 if i % 100 == 99 else 0)
    return lines, 0x1000, address - (16 if count % 100 == 0 else 0)


def write_files(folder, count):
    """Writes both files; gives the lowest address and the end of the image."""
    lines, low, end = make_records(count)
    for name, order in (("ASC.S19", lines), ("DESC.S19", lines[::-1])):
        with open(os.path.join(folder, name), "w", newline="") as f:
            f.writelines(order)
            f.write("S9030000FC\r\n")
    return low, end


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--records", type=int, default=100000)
    args = parser.parse_args()
    low, end = write_files(args.folder, args.records)
    print("image 0x%X..0x%X" % (low, end))
