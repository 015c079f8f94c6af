"""The store against the viewer's own tree of the same input: the launcher
builds the store from a partitioned list, the viewer reads the list whole
with the weighted layout, and both give every node the same place, and
every centre of a walk the same totals, descendants and children."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from vornis_index import store  # noqa: E402

INDEX = os.environ.get("VORNIS_INDEX", os.path.join(HERE, "..", "..", "build", "bin", "vornis-index"))
VIEWER = os.environ.get("VORNIS_VIEWER", os.path.join(HERE, "..", "..", "build", "bin", "vornis"))


def paths_of(s):
    """Every node's path of labels from the root, level by level, in position order."""
    levels = s.check()
    paths = [[[levels[0]["labels"][0].decode()]]]
    for L in range(1, len(levels)):
        above = paths[-1]
        paths.append([above[p] + [label.decode()] for p, label in zip(levels[L]["parent"].tolist(),
                                                                      levels[L]["labels"])])
    return levels, paths


class ViewerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornis-index-viewer-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def build(self, args, cwd, parts):
        lines = subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.PIPE).stdout.splitlines(True)
        folder = os.path.join(self.folder, "in")
        os.makedirs(folder)
        size = -(-len(lines) // parts)
        for k in range(parts):
            with open(os.path.join(folder, f"part-{k}.txt"), "wb") as f:
                f.writelines(lines[k * size:(k + 1) * size])
        whole = os.path.join(self.folder, "in.txt")
        with open(whole, "wb") as f:
            f.writelines(lines)
        out = os.path.join(self.folder, "store")
        run = subprocess.run([INDEX, "-o", out, "--workers", "2", folder], stderr=subprocess.PIPE,
                             text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("level 1:", run.stderr)  # progress on standard error
        return store.Store(out), whole

    def view(self, whole, script_lines):
        script = os.path.join(self.folder, "walk.script")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(script_lines) + "\n")
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1")
        run = subprocess.run([VIEWER, "--headless", "--layout", "weighted", "--group", "off", "--script", script, whole],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env, timeout=600)
        self.assertEqual(run.returncode, 0, run.stderr)
        return [json.loads(line) for line in run.stdout.splitlines() if line.startswith("{")]

    def check_against_viewer(self, s, whole, centres, weighed):
        levels, paths = paths_of(s)
        every = [p for level in paths for p in level]
        where = self.view(whole, ["where " + "/".join(p) if len(p) > 1 else "where " + p[0] for p in every])
        self.assertEqual(len(where), len(every))
        xs = [x for level in levels for x in level["x"].tolist()]
        for path, answer, x in zip(every, where, xs):
            self.assertEqual(answer["path"], path)
            # The viewer keeps positions in single precision.
            self.assertAlmostEqual(answer["world"][0], x, delta=1e-4 * max(1.0, abs(x)), msg="/".join(path))
        # A walk: the centre's totals, descendants and children agree.
        walk = []
        for L, position in centres:
            walk += ["goto " + "/".join(paths[L][position]) if L else "goto " + paths[0][0][0], "state"]
        states = self.view(whole, walk)
        for (L, position), state in zip(centres, states):
            level = levels[L]
            centre = state["centre"]
            self.assertEqual(centre["path"], paths[L][position])
            self.assertEqual(centre["descendants"], level["descendants"][position])
            first, count = int(level["firstChild"][position]), int(level["children"][position])
            children = [label.decode() for label in levels[L + 1]["labels"][first:first + count]] \
                if count else []
            self.assertEqual(sorted(state["labels"]), sorted(children))
            if weighed:
                self.assertEqual(centre["totals"]["size"], level["attr.size"][position])

    def inner_nodes(self, s, count):
        """Centres for a walk: the root and inner nodes of every level."""
        levels = [s.level(L) for L in range(len(s.counts))]
        out = [(0, 0)]
        for L in range(1, len(levels) - 1):
            inner = [i for i, c in enumerate(levels[L]["children"].tolist()) if 0 < c <= 12]
            out += [(L, i) for i in inner[:count]]
        return out

    def test_du_list_against_the_viewer(self):
        s, whole = self.build(["du", "-ab", "python3", "python3-biopython", "python3-apt"], "/usr/share/doc", 3)
        self.assertEqual(s.manifest["weight"], "size")
        self.check_against_viewer(s, whole, self.inner_nodes(s, 3), True)

    def test_unsized_list_against_the_viewer(self):
        s, whole = self.build(["find", "distributed", "-name", "*.py"], "/usr/lib/python3/dist-packages", 4)
        self.assertIsNone(s.manifest["weight"])
        self.check_against_viewer(s, whole, self.inner_nodes(s, 3), False)


if __name__ == "__main__":
    unittest.main()
