#!/usr/bin/env python3
"""The attributes' own values per node of a CSV tree, as the importer keeps
them: 8 bytes per node for a number column (a double), 8 bytes per node
plus the characters of its texts for a text column (an offset and a length
into one arena). A column is numbers when every non-empty cell is one, as
the importer decides. Prints the bytes per node, then one line per column.

usage: attribute_bytes.py FILE.csv
"""
import csv
import re
import sys

NUMBER = re.compile(r"^[ \t]*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?[ \t]*$")
STRUCTURE = {"id", "nodeid", "node", "key", "parent", "parentid", "pid", "parentnode", "name",
             "label", "title"}


def normalized(name):
    return "".join(c for c in name.lower() if c not in "_- \t\r")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], newline="") as f:
        rows = csv.reader(f)
        header = next(rows)
        columns = [i for i, name in enumerate(header) if normalized(name) not in STRUCTURE]
        numeric = {i: True for i in columns}
        text_bytes = {i: 0 for i in columns}
        nodes = 0
        for row in rows:
            nodes += 1
            for i in columns:
                cell = row[i]
                text_bytes[i] += len(cell.encode())
                if cell and numeric[i] and not NUMBER.match(cell):
                    numeric[i] = False
    total = 0.0
    lines = []
    for i in columns:
        own = 8.0 if numeric[i] else 8.0 + text_bytes[i] / nodes
        total += own
        lines.append("  %s: %s, %.1f bytes per node" % (header[i], "number" if numeric[i] else "text", own))
    print("%.1f" % total)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
