#!/usr/bin/env python3
"""Writes a random recursive tree as CSV (id,parent,name): the parent of
node i is uniform below i, with a fixed seed, so runs are comparable.

usage: make_csv_tree.py NODES OUTPUT.csv
"""
import random
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    count = int(sys.argv[1])
    rng = random.Random(42)
    with open(sys.argv[2], "w") as out:
        out.write("id,parent,name\n0,,root\n")
        lines = []
        for i in range(1, count):
            lines.append("%d,%d,node %d\n" % (i, rng.randrange(i), i))
            if len(lines) >= 100000:
                out.write("".join(lines))
                lines.clear()
        out.write("".join(lines))


if __name__ == "__main__":
    main()
