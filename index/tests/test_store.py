"""The strict reader refuses a damaged store with a message naming the file
and what is wrong; a store the job wrote passes every check, and numpy reads
its arrays as the same values."""

import argparse
import json
import os
import shutil
import sys
import tempfile
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from vornis_index import job, npy, store  # noqa: E402

TEXT = "id,parent,name,kind,size\n1,,root,dir,1\n2,1,b,file,2\n3,1,a,dir,3\n4,3,C,file,4\n5,3,d,file,5\n"


def setUpModule():
    global FOLDER, STORE
    from distributed import Client, LocalCluster

    FOLDER = tempfile.mkdtemp(prefix="vornis-index-store-")
    with open(os.path.join(FOLDER, "t.csv"), "w") as f:
        f.write(TEXT)
    STORE = os.path.join(FOLDER, "store")
    with LocalCluster(n_workers=1, threads_per_worker=1, processes=False, dashboard_address=":0") as cluster, \
            Client(cluster) as client:
        options = argparse.Namespace(inputs=[os.path.join(FOLDER, "t.csv")], output=STORE, weight="size",
                                     chunk=2, buckets=2, format=None)
        job.build(options, client, 1, job.Progress(sys.stderr, True))


def tearDownModule():
    shutil.rmtree(FOLDER, ignore_errors=True)


def manifest_edit(change):
    def edit(path):
        name = os.path.join(path, "manifest.json")
        with open(name) as f:
            m = json.load(f)
        change(m)
        with open(name, "w") as f:
            json.dump(m, f)
    return edit


def rewrite(relative, values, descr):
    def edit(path):
        npy.write(os.path.join(path, relative), np.asarray(values), descr)
    return edit


def raw(relative, change):
    def edit(path):
        name = os.path.join(path, relative)
        with open(name, "rb") as f:
            data = f.read()
        with open(name, "wb") as f:
            f.write(change(data))
    return edit


def one_index_chunk(change):
    """The label index rewritten as one chunk, changed."""
    def edit(path):
        ids = store.Store(path).label_index()
        for name in os.listdir(os.path.join(path, "labelIndex")):
            os.remove(os.path.join(path, "labelIndex", name))
        npy.write(os.path.join(path, "labelIndex", "ids.0.npy"), np.asarray(change(np.asarray(ids))), "<u8")
        manifest_edit(lambda m: m["labelIndex"].update(chunks=[len(ids)]))(path)
    return edit


class ReaderTest(unittest.TestCase):
    def test_the_written_store_passes_and_numpy_agrees(self):
        s = store.Store(STORE)
        levels = s.check()
        self.assertEqual(s.counts, [1, 2, 2])
        self.assertEqual([l.decode() for l in levels[1]["labels"]], ["b", "a"])
        self.assertEqual(levels[0]["attr.size"].tolist(), [15.0])  # the weight's subtree total
        for name in os.listdir(os.path.join(STORE, "levels", "1")):
            mapped = np.asarray(npy.read(os.path.join(STORE, "levels", "1", name),
                                         np.load(os.path.join(STORE, "levels", "1", name)).dtype.str))
            self.assertTrue(np.array_equal(mapped, np.load(os.path.join(STORE, "levels", "1", name),
                                                           allow_pickle=False)), name)
        # Folded labels: a, b, C, d, root.
        self.assertEqual([s.label(int(i)).decode() for i in s.label_index()], ["a", "b", "C", "d", "root"])

    def test_damage_is_refused_naming_the_file(self):
        level1 = os.path.join("levels", "1")
        cases = [
            ("another version", manifest_edit(lambda m: m.update(version=2)), "manifest.json", "version 2"),
            ("another format", manifest_edit(lambda m: m.update(format="other")), "manifest.json", "format"),
            ("nodes off", manifest_edit(lambda m: m.update(nodes=6)), "manifest.json", "nodes is 6"),
            ("chunks off", manifest_edit(lambda m: m["levels"][1].update(chunks=[1])), "manifest.json",
             "chunks hold 1"),
            ("index off", manifest_edit(lambda m: m["labelIndex"].update(chunks=[4])), "manifest.json",
             "label index holds 4"),
            ("a name that is a path", manifest_edit(lambda m: m["attributes"][0].update(name="../x")),
             "manifest.json", "cannot name a file"),
            ("another type", rewrite(os.path.join(level1, "parent.0.npy"), [0, 0], "<u8"),
             "parent.0.npy", "type '<u8'"),
            ("another count", rewrite(os.path.join(level1, "x.0.npy"), [1.0], "<f8"), "x.0.npy",
             "1 values; the manifest gives 2"),
            ("cut short", raw(os.path.join(level1, "width.0.npy"), lambda d: d[:-3]), "width.0.npy", "bytes"),
            ("a pickle", raw(os.path.join(level1, "height.0.npy"),
                             lambda d: d.replace(b"'<u4'", b"'|O' ")), "height.0.npy", "type '|O'"),
            ("Fortran order", raw(os.path.join(level1, "children.0.npy"),
                                  lambda d: d.replace(b"False", b"True ")), "children.0.npy", "Fortran"),
            ("no magic", raw(os.path.join(level1, "descendants.0.npy"), lambda d: b"x" + d[1:]),
             "descendants.0.npy", "not a NumPy"),
            ("a parent beyond the level above", rewrite(os.path.join(level1, "parent.0.npy"), [0, 1], "<i8"),
             "parent.0.npy", "parent outside"),
            ("children beyond the level below", rewrite(os.path.join(level1, "children.0.npy"), [0, 3], "<u4"),
             "firstChild.0.npy", "children outside"),
            ("labels past the arena", rewrite(os.path.join(level1, "labelOffsets.0.npy"), [0, 2, 1], "<u8"),
             "labelOffsets.0.npy", "offsets decrease"),
            ("an unsorted index", one_index_chunk(lambda ids: ids[::-1]), "labelIndex", "order of their labels"),
            ("an id twice", one_index_chunk(lambda ids: [0] + ids[1:].tolist()), "labelIndex",
             "every store id once"),
            ("a file missing", lambda p: os.remove(os.path.join(p, level1, "x.0.npy")), "x.0.npy",
             "No such file"),
        ]
        for name, damage, where, words in cases:
            with self.subTest(name):
                copy = os.path.join(FOLDER, "copy")
                shutil.rmtree(copy, ignore_errors=True)
                shutil.copytree(STORE, copy)
                damage(copy)
                with self.assertRaises(store.StoreError) as caught:
                    store.Store(copy).check()
                message = str(caught.exception)
                self.assertIn(where, message)
                self.assertIn(words, message)


if __name__ == "__main__":
    unittest.main()
