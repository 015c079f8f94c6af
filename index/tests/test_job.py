"""The job on small partitioned inputs against the plain model, read back by
the strict reader; bad rows with their file and line; the store replaced
only by a job that succeeded."""

import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)

import model  # noqa: E402
from vornis_index import job, store  # noqa: E402

CLIENT = None
INDEX = os.environ.get("VORNIS_INDEX", os.path.join(HERE, "..", "..", "build", "bin", "vornis-index"))


def setUpModule():
    global CLIENT, CLUSTER
    from distributed import Client, LocalCluster

    CLUSTER = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0",
                           silence_logs=40)
    CLIENT = Client(CLUSTER)


def tearDownModule():
    CLIENT.close()
    CLUSTER.close()


def options(inputs, output, weight=None, chunk=2, buckets=3, fmt=None):
    return argparse.Namespace(inputs=inputs, output=output, weight=weight, chunk=chunk, buckets=buckets,
                              format=fmt, workers=None, scheduler=None, quiet=True)


def split_into(lines, folder, parts, suffix=".txt", header=None):
    """lines (bytes, with their line ends) cut into parts files in folder."""
    os.makedirs(folder, exist_ok=True)
    size = max(1, math.ceil(len(lines) / parts))
    for k in range(parts):
        with open(os.path.join(folder, f"part-{k}{suffix}"), "wb") as f:
            if header:
                f.write(header)
            f.writelines(lines[k * size:(k + 1) * size])
    return [os.path.join(folder, f"part-{k}{suffix}") for k in range(parts)]


def command(args, cwd):
    return subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.PIPE).stdout.splitlines(True)


class Built:
    """A store built from inputs, beside its model."""

    def __init__(self, testcase, folder, files, root, weight=None, summed=False, chunk=2, buckets=3,
                 job_weight=None):
        self.path = os.path.join(folder, "store")
        self.manifest = job.build(options([os.path.dirname(files[0])] if len(files) > 1 and
                                          all(os.path.dirname(f) == os.path.dirname(files[0]) for f in files)
                                          else files, self.path, job_weight, chunk, buckets),
                                  CLIENT, 2, job.Progress(sys.stderr, True))
        self.store = store.Store(self.path)
        self.levels = self.store.check()
        self.model_levels = model.levels(root)
        self.figures = model.figures(root, weight, summed)
        self.testcase = testcase

    def compare(self, attributes=()):
        t = self.testcase
        t.assertEqual([len(l) for l in self.model_levels], self.store.counts)
        for L, (mine, theirs) in enumerate(zip(self.levels, self.model_levels)):
            t.assertEqual(mine["labels"][1 if L == 0 else 0:], [n.label for n in theirs][1 if L == 0 else 0:],
                          f"labels of level {L}")
            position = {id(n): i for i, n in enumerate(self.model_levels[L - 1])} if L else {}
            t.assertEqual(mine["parent"].tolist(), [position[id(n.parent)] if L else -1 for n in theirs])
            t.assertEqual(mine["children"].tolist(), [len(n.children) for n in theirs])
            t.assertEqual(mine["descendants"].tolist(), [self.figures[n]["descendants"] for n in theirs])
            t.assertEqual(mine["height"].tolist(), [self.figures[n]["height"] for n in theirs])
            for name in ("x", "width"):
                expected = [self.figures[n][name] for n in theirs]
                for a, b in zip(mine[name].tolist(), expected):
                    t.assertAlmostEqual(a, b, delta=1e-9 * 1000, msg=f"{name} on level {L}")
            for name in attributes:
                got = mine["attr." + name]
                expected = [n.values.get(name) for n in theirs]
                if name in self.summed_names():
                    expected = [self.figures[n]["total"] for n in theirs]
                if isinstance(got, list):
                    t.assertEqual(got, expected, f"attribute {name} on level {L}")
                else:
                    t.assertEqual([None if math.isnan(v) else v for v in got.tolist()],
                                  [None if v is None or math.isnan(v) else v for v in expected],
                                  f"attribute {name} on level {L}")

    def summed_names(self):
        return [a["name"] for a in self.manifest["attributes"] if a["summed"] and
                self.manifest["input"]["kind"] == "table"]


class PathListTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornis-index-test-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_real_lists_against_the_model(self):
        # (name, command run in cwd, files, weight the viewer uses)
        cases = [
            ("find's names", ["find", "linux"], "/usr/include", 3, None),
            ("find's sizes", ["find", "python3", "-printf", "%s\t%p\n"], "/usr/share/doc", 4, "size"),
            ("du's list", ["du", "-ab", "python3"], "/usr/share/doc", 3, "size"),
            ("absolute paths", ["find", "/usr/include/linux/netfilter"], "/", 2, None),
        ]
        for name, args, cwd, parts, weight in cases:
            with self.subTest(name):
                lines = command(args, cwd)
                folder = os.path.join(self.folder, name.replace(" ", "-").replace("'", ""))
                files = split_into(lines, os.path.join(folder, "in"), parts)
                root, sized, bad, duplicates = model.path_tree(files, "in")
                self.assertEqual((bad, duplicates), ([], []))
                built = Built(self, folder, files, root, weight, chunk=16)
                built.compare(["size"] if sized else [])
                self.assertEqual(built.manifest["root"], root.label.decode())
                self.assertEqual(built.manifest["weight"], weight)
                self.assertEqual(built.manifest["input"]["badRows"], 0)

    def test_du_and_find_totals_match_du(self):
        # The root's size is what du -sb says, from du's list and from find's.
        expected = int(command(["du", "-sb", "python3"], "/usr/share/doc")[0].split()[0])
        for args in (["du", "-ab", "python3"], ["find", "python3", "-printf", "%s\t%p\n"]):
            with self.subTest(args[0]):
                folder = os.path.join(self.folder, args[0])
                files = split_into(command(args, "/usr/share/doc"), os.path.join(folder, "in"), 3)
                manifest = job.build(options(files, os.path.join(folder, "store"), chunk=64), CLIENT, 2,
                                     job.Progress(sys.stderr, True))
                level0 = store.Store(os.path.join(folder, "store")).level(0)
                self.assertEqual(level0["attr.size"][0], expected)
                self.assertEqual(manifest["root"], "python3")

    def test_odd_lines_and_bad_rows(self):
        files = {
            "part-1.txt": b"\xef\xbb\xbfsrc/a.c\r\nsrc/b.c\r\n./src//lib/x.h\n\nREADME\n",
            "part-2.txt": b"src/a.c\nsrc/\x00bad\n\"src/na\\303\\257ve.c\"\rdocs/guide.md\n",
            "part-10.txt": b"src/b.c\nsrc/lib/y.h\ndocs\n",
            "part-3.txt": b"",
            "part-4.txt": b"\r\n\n",
        }
        folder = os.path.join(self.folder, "in")
        os.makedirs(folder)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        ordered = [os.path.join(folder, n) for n in ("part-1.txt", "part-2.txt", "part-3.txt", "part-4.txt",
                                                     "part-10.txt")]
        root, sized, bad, duplicates = model.path_tree(ordered, "in")
        built = Built(self, self.folder, ordered, root)
        built.compare()
        self.assertEqual(built.manifest["root"], "in")
        self.assertIn("naïve.c".encode(), built.levels[2]["labels"])
        reports = {(os.path.basename(r["file"]), r["line"]): r["message"]
                   for r in built.manifest["input"]["reports"]}
        self.assertEqual(set(reports), {("part-2.txt", 1), ("part-2.txt", 2), ("part-10.txt", 1)})
        self.assertIn("NUL", reports[("part-2.txt", 2)])
        self.assertIn("first on part-1.txt line 1", reports[("part-2.txt", 1)])
        self.assertIn("first on part-1.txt line 2", reports[("part-10.txt", 1)])
        self.assertEqual(built.manifest["input"]["badRows"], len(bad) + len(duplicates))

    def test_the_launcher_refuses_an_empty_list(self):
        empty = os.path.join(self.folder, "empty.txt")
        with open(empty, "wb") as f:
            f.write(b"\n\n")
        run = subprocess.run([INDEX, "-o", os.path.join(self.folder, "store"), "--workers", "1", empty],
                             stderr=subprocess.PIPE, text=True, timeout=300)
        self.assertEqual(run.returncode, 1)
        self.assertIn("empty.txt: empty input; expected one path per line", run.stderr)
        self.assertNotIn("Traceback", run.stderr)
        self.assertEqual(sorted(os.listdir(self.folder)), ["empty.txt"])

    def test_chunk_sizes_do_not_change_the_store(self):
        lines = command(["find", "python3", "-printf", "%s\t%p\n"], "/usr/share/doc")
        files = split_into(lines, os.path.join(self.folder, "in"), 5)
        arrays = []
        for chunk, buckets in ((5, 7), (16, 2), (1 << 20, 4)):
            out = os.path.join(self.folder, f"store-{chunk}")
            job.build(options(files, out, chunk=chunk, buckets=buckets), CLIENT, 2, job.Progress(sys.stderr, True))
            s = store.Store(out)
            levels = s.check()
            arrays.append(([{k: (v.tolist() if hasattr(v, "tolist") else v) for k, v in l.items()}
                            for l in levels], s.label_index().tolist()))
        for other in arrays[1:]:
            self.assertEqual(other[1], arrays[0][1])
            for mine, theirs in zip(other[0], arrays[0][0]):
                self.assertEqual(mine.keys(), theirs.keys())
                for name in mine:
                    if name in ("x", "width"):
                        for a, b in zip(mine[name], theirs[name]):
                            self.assertAlmostEqual(a, b, delta=1e-9)
                    else:
                        self.assertEqual(mine[name], theirs[name], name)


class TableTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornis-index-test-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def write(self, name, text):
        path = os.path.join(self.folder, "in", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        return path

    def test_tables_against_the_model(self):
        cases = [
            ("csv with a weight", ",", ".csv", [
                'id,parent,name,size,kind,code\n1,,Root,1,dir,007\n2,1,"Alpha, the first",10,file,1\n'
                '3,1,Beta,,dir,2\n',
                'id,parent,name,size,kind,code\n4,3,"Gamma\nline",5,file,x\n5,3,Delta,2.5,file,\n6,1.0,Epsilon,0,file,3\n',
                'node_id,parent_id,label,size,kind\n7,3,Zeta,4,file\n8,7,Eta,-1,file\n',
            ], "size"),
            ("tsv without one", "\t", ".tsv", [
                "key\tpid\ttitle\tscore\nr\t\tTop\t3\na\tr\tA\t1\n",
                "key\tpid\ttitle\tscore\nb\tr\tB\t\nc\ta\tC\t2\nd\ta\tD\t7\ne\tb\tE\t1e3\n",
            ], None),
        ]
        for name, delimiter, suffix, texts, weight in cases:
            with self.subTest(name):
                shutil.rmtree(os.path.join(self.folder, "in"), ignore_errors=True)
                files = [self.write(f"part-{k}{suffix}", t) for k, t in enumerate(texts)]
                root, numbers, bad = model.table_tree(files, delimiter)
                built = Built(self, self.folder, files, root, weight, summed=True, job_weight=weight)
                built.compare(list(numbers))
                types = {a["name"]: a["type"] for a in built.manifest["attributes"]}
                self.assertEqual(types, {n: "number" if v else "text" for n, v in numbers.items()})
                self.assertEqual(built.manifest["weight"], weight)
                self.assertEqual(built.manifest["input"]["badRows"], 0)

    def test_bad_rows_are_reported_with_file_and_line(self):
        files = [
            self.write("a.csv", "id,parent,name\n1,,root\n2,1,two\n3,1\n,1,empty\n4,9,orphan\n"),
            self.write("b.csv", "id,parent,name\n5,4,under orphan\n2,1,again\n6,,second root\n"
                                "7,8,cycle\n8,7,cycle\n9x,1,fine\n"),
        ]
        root, numbers, bad = model.table_tree(files, ",")
        built = Built(self, self.folder, files, root)
        built.compare()
        reports = {(os.path.basename(r["file"]), r["line"]): r["message"]
                   for r in built.manifest["input"]["reports"]}
        expected = {("a.csv", 4): "expected 3 fields", ("a.csv", 5): "empty field",
                    ("a.csv", 6): "unknown parent", ("b.csv", 2): "not under the root",
                    ("b.csv", 3): "duplicate id", ("b.csv", 4): "several roots",
                    ("b.csv", 5): "not under the root", ("b.csv", 6): "not under the root"}
        self.assertEqual(set(reports), set(expected))
        for where, words in expected.items():
            self.assertIn(words, reports[where], where)
        self.assertEqual(built.manifest["input"]["badRows"], len(expected))
        self.assertEqual(sorted((os.path.basename(files[f]), l) for f, l in bad), sorted(expected))

    def test_a_file_without_the_columns_stops_the_job_naming_it(self):
        files = [self.write("a.csv", "id,parent\n1,\n"), self.write("b.csv", "\n\nid,name\n2,x\n")]
        with self.assertRaises(job.JobError) as caught:
            job.build(options(files, os.path.join(self.folder, "store")), CLIENT, 2, job.Progress(sys.stderr, True))
        self.assertIn("b.csv:3: expected a header naming a parent column", str(caught.exception))

    def test_a_weight_that_is_no_number_is_refused(self):
        files = [self.write("t.csv", "id,parent,kind\n1,,a\n2,1,b\n")]
        for weight, words in (("kind", "is not a number"), ("none", "does not exist")):
            with self.subTest(weight), self.assertRaises(job.JobError) as caught:
                job.build(options(files, os.path.join(self.folder, "store"), weight), CLIENT, 2,
                          job.Progress(sys.stderr, True))
            self.assertIn(words, str(caught.exception))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "store")))
        self.assertEqual([n for n in os.listdir(self.folder) if n != "in"], [])


class ReplaceTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornis-index-test-")
        self.input = os.path.join(self.folder, "list.txt")
        with open(self.input, "w") as f:
            f.write("a/b\na/c\n")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_a_store_is_replaced_only_by_a_job_that_succeeded(self):
        out = os.path.join(self.folder, "store")
        job.build(options([self.input], out), CLIENT, 2, job.Progress(sys.stderr, True))
        before = open(os.path.join(out, "manifest.json")).read()
        with open(os.path.join(self.folder, "bad.csv"), "w") as f:
            f.write("id,parent\n1,2\n2,1\n")  # no root: the job fails
        with self.assertRaises(job.JobError):
            job.build(options([os.path.join(self.folder, "bad.csv")], out), CLIENT, 2,
                      job.Progress(sys.stderr, True))
        self.assertEqual(open(os.path.join(out, "manifest.json")).read(), before)
        self.assertEqual(sorted(os.listdir(self.folder)), ["bad.csv", "list.txt", "store"])
        with open(self.input, "a") as f:
            f.write("a/d\n")
        job.build(options([self.input], out), CLIENT, 2, job.Progress(sys.stderr, True))
        self.assertEqual(store.Store(out).nodes, 4)
        self.assertEqual(sorted(os.listdir(self.folder)), ["bad.csv", "list.txt", "store"])

    def test_what_is_no_store_is_left_alone(self):
        for name, make in (("file", lambda p: shutil.copy(self.input, p)), ("folder", os.mkdir)):
            with self.subTest(name):
                target = os.path.join(self.folder, name)
                make(target)
                with self.assertRaises(job.JobError) as caught:
                    job.build(options([self.input], target), CLIENT, 2, job.Progress(sys.stderr, True))
                self.assertIn("not a store; left alone", str(caught.exception))
                self.assertTrue(os.path.exists(target))


if __name__ == "__main__":
    unittest.main()
