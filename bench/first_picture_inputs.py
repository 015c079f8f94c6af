#!/usr/bin/env python3
"""Writes the two inputs of the first-picture comparison as CSV (id,parent,name):
star.csv, a root with CHILDREN children, and tree.csv, a random recursive
tree of NODES nodes (the parent of node i uniform below i, fixed seed, so
runs are comparable).

usage: first_picture_inputs.py CHILDREN NODES OUTPUT_DIR
"""
import os
import random
import sys


def write(path, parents):
    """parents(i) gives the parent of node i >= 1; node 0 is the root."""
    with open(path, "w") as out:
        out.write("id,parent,name\n0,,root\n")
        lines = []
        for i, parent in parents:
            lines.append("%d,%d,node %d\n" % (i, parent, i))
            if len(lines) >= 100000:
                out.write("".join(lines))
                lines.clear()
        out.write("".join(lines))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    children, nodes, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "star.csv"), ((i, 0) for i in range(1, children + 1)))
    rng = random.Random(42)
    write(os.path.join(folder, "tree.csv"), ((i, rng.randrange(i)) for i in range(1, nodes)))


if __name__ == "__main__":
    main()
