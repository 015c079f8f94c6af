#!/bin/bash
# Peak resident memory of the viewer per node: loads generated CSV trees of
# 1, 1,000,000 and 3,000,000 nodes headless (tree shown, navigator bound,
# one snapshot), and prints (peak RSS - peak RSS of the 1-node tree) / nodes
# with the viewer's own load, layout and first-frame times. Each size is
# measured twice: the tree alone (id, parent, name), and the same tree with
# five attribute columns (two numbers, three texts; make_csv_tree.py), for
# which it also prints the attributes' own values per node (8 bytes a
# number, 8 bytes plus its characters a text; attribute_bytes.py) and what
# the node costs beyond them. --ten-million adds a tree of 10,000,000
# nodes: about 2 GB of memory, a 280 MB file and a few minutes, so it is not
# part of the usual run.
#
# usage: bench/memory/peak_rss_per_node.sh [--ten-million] [BUILD_DIR] [WORK_DIR]
set -euo pipefail
sizes="1000000 3000000"
if [ "${1:-}" = "--ten-million" ]; then
  sizes="$sizes 10000000"
  shift
fi
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
work=${2:-$(mktemp -d)}
viewer=$build/bin/vornis
printf 'wait 100\nsnapshot %s/x.png\n' "$work" > "$work/s.script"
# Runs the viewer on $1; sets kb (peak RSS) and times (its own phases).
measure() {
  LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1600x1200x24 +extension GLX +render -noreset" \
    /usr/bin/time -f '%M' -o "$work/time.txt" "$viewer" --headless --stats \
    --script "$work/s.script" "$1" > "$work/stats.json"
  kb=$(cat "$work/time.txt")
  # --stats prints its JSON as the last line of the output.
  times=$(tail -n 1 "$work/stats.json" | python3 -c 'import json, sys
s = json.load(sys.stdin)
print("load %.0f ms, layout %.0f ms, first frame %.0f ms" % (s["load"], s["layout"], s["firstFrame"]))')
}
for n in 1 $sizes; do
  [ -f "$work/tree$n.csv" ] || python3 "$here/make_csv_tree.py" "$n" "$work/tree$n.csv"
  [ -f "$work/attributes$n.csv" ] ||
    python3 "$here/make_csv_tree.py" --attributes "$n" "$work/attributes$n.csv"
done
measure "$work/tree1.csv"
base=$kb
echo "1 node: $base KB peak"
for n in $sizes; do
  measure "$work/tree$n.csv"
  plain=$(( (kb - base) * 1024 / n ))
  echo "$n nodes: $kb KB peak, $plain bytes per node ($times)"
  measure "$work/attributes$n.csv"
  with=$(( (kb - base) * 1024 / n ))
  own=$(python3 "$here/attribute_bytes.py" "$work/attributes$n.csv" | head -n 1)
  beyond=$(python3 -c "print('%.0f' % ($with - $own))")
  echo "$n nodes with 5 attributes: $kb KB peak, $with bytes per node ($times);" \
    "the attributes' own values $own bytes per node, the node $beyond bytes beyond them"
done
