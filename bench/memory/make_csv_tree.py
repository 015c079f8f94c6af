#!/usr/bin/env python3
"""Writes a random recursive tree as CSV (id,parent,name): the parent of
node i is uniform below i, with a fixed seed, so runs are comparable. With
--attributes, five more columns: size (an integer), ratio (a fraction),
team (20 names), created (a date as text) and note (numbers, and text from
half way down, so a text column in the end).

usage: make_csv_tree.py [--attributes] NODES OUTPUT.csv
"""
import random
import sys

TEAMS = ["Sales", "Field", "Support", "Research", "Finance", "Legal", "Ops", "Design", "Data",
         "Platform", "Mobile", "Web", "Hiring", "Facility", "Security", "Quality", "Travel",
         "Press", "Training", "Board"]


def main():
    args = sys.argv[1:]
    attributes = "--attributes" in args
    args = [a for a in args if a != "--attributes"]
    if len(args) != 2:
        sys.exit(__doc__)
    count = int(args[0])
    rng = random.Random(42)
    with open(args[1], "w") as out:
        if attributes:
            out.write("id,parent,name,size,ratio,team,created,note\n")
        else:
            out.write("id,parent,name\n")
        lines = []
        for i in range(count):
            parent = "" if i == 0 else str(rng.randrange(i))
            name = "root" if i == 0 else "node %d" % i
            if attributes:
                day = rng.randrange(3650)
                note = "n/a" if i >= count // 2 and i % 1000 == 0 else str(rng.randrange(100000))
                lines.append("%d,%s,%s,%d,%.4f,%s,%04d-%02d-%02d,%s\n" % (
                    i, parent, name, rng.randrange(4000000000), rng.randrange(100000) / 100000.0,
                    TEAMS[rng.randrange(20)], 2015 + day // 365, 1 + day % 365 // 31,
                    1 + day % 28, note))
            else:
                lines.append("%d,%s,%s\n" % (i, parent, name))
            if len(lines) >= 100000:
                out.write("".join(lines))
                lines.clear()
        out.write("".join(lines))


if __name__ == "__main__":
    main()
