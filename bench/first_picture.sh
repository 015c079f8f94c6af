#!/bin/bash
# Time to the first picture: the viewer (headless: load, layout, first frame,
# then one snapshot) against a Node.js pipeline doing the work a web page
# would before drawing (read the CSV, parse it, d3 stratify(), d3 tree()),
# on a star of 200,000 children and a random tree of 1,000,000 nodes. Prints
# both sides' figures and their ratios (viewer / node: below 1 is faster).
# Each side runs RUNS times (default 3), the two taking turns so that both
# meet the same load on a shared machine; the figures are the medians.
#
# usage: [RUNS=N] bench/first_picture.sh [BUILD_DIR] [WORK_DIR]
# d3-hierarchy is installed from npm into BUILD_DIR/node when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd)

# One X server for the whole run, so that its start is in neither figure.
if [ -z "${DISPLAY:-}" ]; then
  exec env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1600x1200x24 +extension GLX +render -noreset" "$0" "$build" "$work"
fi

viewer=$build/bin/vornis
modules=$build/node/node_modules
if [ ! -d "$modules/d3-hierarchy" ]; then
  mkdir -p "$build/node"
  npm install --silent --no-audit --no-fund --prefix "$build/node" d3-hierarchy
fi
[ -f "$work/star.csv" ] && [ -f "$work/tree.csv" ] ||
  python3 "$here/first_picture_inputs.py" 200000 1000000 "$work"
printf 'wait 1\nsnapshot %s/x.png\n' "$work" > "$work/s.script"

runs=${RUNS:-3}
now_ms() { date +%s%3N; }
for input in star tree; do
  : > "$work/$input.runs"
  for ((run = 0; run < runs; ++run)); do
    t0=$(now_ms)
    "$viewer" --headless --stats --script "$work/s.script" "$work/$input.csv" > "$work/$input.vornis.json"
    t1=$(now_ms)
    node "$here/first_picture.mjs" "$work/$input.csv" "$modules" > "$work/$input.node.json"
    t2=$(now_ms)
    # --stats prints its JSON as the last line of the output.
    echo "$(tail -n 1 "$work/$input.vornis.json") $(tail -n 1 "$work/$input.node.json") $((t1 - t0)) $((t2 - t1))" >> "$work/$input.runs"
  done
  python3 - "$input" "$work/$input.runs" <<'PY'
import json
import statistics
import sys

name, runs = sys.argv[1:]
rows = []
for line in open(runs):
    ours, theirs, our_wall, their_wall = line.split()
    rows.append((json.loads(ours), json.loads(theirs), float(our_wall), float(their_wall)))
med = statistics.median
v = {k: med(r[0][k] for r in rows) for k in ("load", "layout", "firstFrame")}
n = {k: med(r[1][k] for r in rows) for k in ("total_ms", "read_ms", "parse_ms", "stratify_ms", "tree_ms")}
first = med(r[0]["load"] + r[0]["layout"] + r[0]["firstFrame"] for r in rows)
our_wall, their_wall = med(r[2] for r in rows), med(r[3] for r in rows)
print("%s (median of %d): viewer load %.0f + layout %.0f + first frame %.0f = %.0f ms; node %.0f ms "
      "(read %.0f, parse %.0f, stratify %.0f, tree %.0f); ratio %.2f" %
      (name, len(rows), v["load"], v["layout"], v["firstFrame"], first, n["total_ms"], n["read_ms"],
       n["parse_ms"], n["stratify_ms"], n["tree_ms"], first / n["total_ms"]))
print("%s (median of %d): wall time viewer %.0f ms, node %.0f ms; ratio %.2f" %
      (name, len(rows), our_wall, their_wall, our_wall / their_wall))
PY
done
