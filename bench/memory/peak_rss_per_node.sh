#!/bin/bash
# Peak resident memory of the viewer per node: loads generated CSV trees of
# 1, 1,000,000 and 3,000,000 nodes headless (tree shown, navigator bound,
# one snapshot), and prints (peak RSS - peak RSS of the 1-node tree) / nodes.
#
# usage: bench/memory/peak_rss_per_node.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
work=${2:-$(mktemp -d)}
viewer=$build/bin/vornis
printf 'wait 100\nsnapshot %s/x.png\n' "$work" > "$work/s.script"
peak_kb() {
  LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1600x1200x24 +extension GLX +render -noreset" \
    /usr/bin/time -f '%M' -o "$work/time.txt" "$viewer" --headless --stats \
    --script "$work/s.script" "$1" > /dev/null
  cat "$work/time.txt"
}
for n in 1 1000000 3000000; do
  [ -f "$work/tree$n.csv" ] || python3 "$here/make_csv_tree.py" "$n" "$work/tree$n.csv"
done
base=$(peak_kb "$work/tree1.csv")
echo "1 node: $base KB peak"
for n in 1000000 3000000; do
  kb=$(peak_kb "$work/tree$n.csv")
  echo "$n nodes: $kb KB peak, $(( (kb - base) * 1024 / n )) bytes per node"
done
