"""A strict reader of a store (docs/store.md): it refuses, with a message
naming the file and what is wrong, anything the layout does not allow.

`Store(path)` reads and checks the manifest; `check()` checks every array
of every level and the label index, whole (the tests' and a user's full
check: `python3 -m vornis_index.store STORE`); `level(L)` gives a level's
arrays joined over its chunks, checked.
"""

import json
import math
import os
import sys

import numpy as np

from . import FORMAT, FORMAT_VERSION, npy

LEVEL_ARRAYS = {
    "parent": "<i8", "firstChild": "<i8", "children": "<u4", "descendants": "<u8",
    "height": "<u4", "x": "<f8", "width": "<f8", "labelOffsets": "<u8", "labels": "|u1",
}


class StoreError(Exception):
    pass


def _require(condition, where, message):
    if not condition:
        raise StoreError(f"{where}: {message}")


def _count(value, where, what):
    _require(isinstance(value, int) and not isinstance(value, bool) and value >= 0, where,
             f"{what} is {value!r}; expected a whole number of at least 0")
    return value


class Store:
    def __init__(self, path):
        self.path = path
        where = os.path.join(path, "manifest.json")
        try:
            with open(where, "rb") as f:
                manifest = json.loads(f.read().decode("utf-8"))
        except OSError as error:
            raise StoreError(f"{where}: {error.strerror or error}") from None
        except (ValueError, UnicodeDecodeError) as error:
            raise StoreError(f"{where}: not UTF-8 JSON ({error})") from None
        _require(isinstance(manifest, dict), where, "not a JSON object")
        _require(manifest.get("format") == FORMAT, where,
                 f"format {manifest.get('format')!r}; expected {FORMAT!r}")
        _require(manifest.get("version") == FORMAT_VERSION, where,
                 f"version {manifest.get('version')!r}; expected {FORMAT_VERSION}")
        self.nodes = _count(manifest.get("nodes"), where, "nodes")
        for name in ("layoutWidth", "rowHeight", "rowGap"):
            value = manifest.get(name)
            _require(isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value)
                     and value >= 0, where, f"{name} is {value!r}; expected a number")
        levels = manifest.get("levels")
        _require(isinstance(levels, list) and levels, where, "levels: expected a non-empty list")
        self.counts, self.chunks = [], []
        for i, level in enumerate(levels):
            _require(isinstance(level, dict), where, f"level {i}: expected an object")
            count = _count(level.get("count"), where, f"level {i}'s count")
            chunks = level.get("chunks")
            _require(isinstance(chunks, list) and all(isinstance(c, int) and not isinstance(c, bool)
                                                      and c >= 0 for c in chunks),
                     where, f"level {i}'s chunks: expected a list of counts")
            _require(sum(chunks) == count, where,
                     f"level {i}'s chunks hold {sum(chunks)} nodes; its count is {count}")
            _require(count > 0, where, f"level {i} is empty")
            self.counts.append(count)
            self.chunks.append(chunks)
        _require(self.counts[0] == 1, where, f"level 0 holds {self.counts[0]} nodes; expected the root alone")
        _require(sum(self.counts) == self.nodes, where,
                 f"the levels hold {sum(self.counts)} nodes; nodes is {self.nodes}")
        index = manifest.get("labelIndex")
        _require(isinstance(index, dict) and isinstance(index.get("chunks"), list), where,
                 "labelIndex: expected an object with chunks")
        self.index_chunks = [_count(c, where, "a label index chunk") for c in index["chunks"]]
        _require(sum(self.index_chunks) == self.nodes, where,
                 f"the label index holds {sum(self.index_chunks)} ids; nodes is {self.nodes}")
        attributes = manifest.get("attributes")
        _require(isinstance(attributes, list), where, "attributes: expected a list")
        seen = set()
        for a in attributes:
            _require(isinstance(a, dict) and isinstance(a.get("name"), str) and a["name"], where,
                     f"attribute {a!r}: expected an object with a name")
            name = a["name"]
            _require("/" not in name and "\0" not in name and name not in (".", ".."), where,
                     f"attribute {name!r}: a name that cannot name a file")
            _require(name not in seen, where, f"attribute {name!r} twice")
            seen.add(name)
            _require(a.get("type") in ("number", "text"), where,
                     f"attribute {name!r}: type {a.get('type')!r}; expected number or text")
            _require(isinstance(a.get("summed"), bool), where, f"attribute {name!r}: summed is no boolean")
        weight = manifest.get("weight")
        _require(weight is None or any(a["name"] == weight and a["type"] == "number" for a in attributes),
                 where, f"weight {weight!r} is no number attribute")
        source = manifest.get("input")
        _require(isinstance(source, dict) and source.get("kind") in ("paths", "table"), where,
                 "input: expected an object of kind paths or table")
        _require(isinstance(source.get("files"), list), where, "input: files is no list")
        _count(source.get("rows"), where, "input rows")
        _count(source.get("badRows"), where, "input badRows")
        reports = source.get("reports")
        _require(isinstance(reports, list) and len(reports) <= 20, where, "input reports: at most 20")
        for r in reports:
            _require(isinstance(r, dict) and isinstance(r.get("file"), str) and isinstance(r.get("line"), int)
                     and isinstance(r.get("message"), str), where, f"report {r!r}: expected file, line, message")
        _require(isinstance(manifest.get("root"), str), where, "root: expected the root's label")
        self.manifest = manifest
        self.attributes = attributes
        self.level_start = np.concatenate([[0], np.cumsum(self.counts)]).astype(np.int64)

    def file(self, level, name, k):
        return os.path.join(self.path, "levels", str(level), f"{name}.{k}.npy")

    def _read(self, path, descr, count):
        try:
            return npy.read(path, descr, count)
        except npy.FormatError as error:
            raise StoreError(str(error)) from None
        except OSError as error:
            raise StoreError(f"{path}: {error.strerror or error}") from None

    def chunk(self, level, k):
        """The arrays of chunk k of a level, each checked on its own and
        against the level's neighbours' counts."""
        n = self.chunks[level][k]
        out = {}
        for name, descr in LEVEL_ARRAYS.items():
            if name == "labels":
                continue
            out[name] = self._read(self.file(level, name, k), descr, n + 1 if name == "labelOffsets" else n)
        offsets = out["labelOffsets"]
        self._check_offsets(offsets, self.file(level, "labelOffsets", k))
        out["labels"] = self._read(self.file(level, "labels", k), "|u1", int(offsets[-1]))
        above = self.counts[level - 1] if level > 0 else 0
        below = self.counts[level + 1] if level + 1 < len(self.counts) else 0
        where = self.file(level, "parent", k)
        parent = np.asarray(out["parent"])
        if level == 0:
            _require((parent == -1).all(), where, "the root's parent is not -1")
        else:
            _require(((parent >= 0) & (parent < above)).all(), where, f"a parent outside 0 .. {above - 1}")
            _require((np.diff(parent) >= 0).all(), where, "parents decrease")
        first = np.asarray(out["firstChild"])
        kids = np.asarray(out["children"]).astype(np.int64)
        where = self.file(level, "firstChild", k)
        _require((np.diff(first) >= 0).all(), where, "first children decrease")
        _require(((first >= 0) & (first + kids <= below)).all(), where,
                 f"children outside 0 .. {below - 1} of the level below")
        for a in self.attributes:
            name = a["name"]
            if a["type"] == "number":
                out["attr." + name] = self._read(self.file(level, "attr." + name, k), "<f8", n)
            else:
                offsets = self._read(self.file(level, f"attr.{name}.offsets", k), "<u8", n + 1)
                self._check_offsets(offsets, self.file(level, f"attr.{name}.offsets", k))
                out[f"attr.{name}.offsets"] = offsets
                out[f"attr.{name}.bytes"] = self._read(self.file(level, f"attr.{name}.bytes", k), "|u1",
                                                       int(offsets[-1]))
        return out

    @staticmethod
    def _check_offsets(offsets, where):
        _require(len(offsets) >= 1 and offsets[0] == 0, where, "offsets do not start at 0")
        _require((np.diff(np.asarray(offsets).astype(np.int64)) >= 0).all(), where, "offsets decrease")

    def level(self, level):
        """A level's arrays joined over its chunks; the labels as a list of
        bytes, text attributes likewise; checked across chunk boundaries."""
        parts = [self.chunk(level, k) for k in range(len(self.chunks[level]))]
        out = {}
        for name in ("parent", "firstChild", "children", "descendants", "height", "x", "width"):
            out[name] = np.concatenate([np.asarray(p[name]) for p in parts])
        where = os.path.join(self.path, "levels", str(level))
        _require((np.diff(out["parent"]) >= 0).all(), where, "parents decrease across chunks")
        _require((np.diff(out["firstChild"]) >= 0).all(), where, "first children decrease across chunks")
        out["labels"] = [bytes(p["labels"][int(p["labelOffsets"][i]):int(p["labelOffsets"][i + 1])])
                         for p in parts for i in range(len(p["labelOffsets"]) - 1)]
        for a in self.attributes:
            name = a["name"]
            if a["type"] == "number":
                out["attr." + name] = np.concatenate([np.asarray(p["attr." + name]) for p in parts])
            else:
                out["attr." + name] = [
                    bytes(p[f"attr.{name}.bytes"][int(p[f"attr.{name}.offsets"][i]):
                                                  int(p[f"attr.{name}.offsets"][i + 1])])
                    for p in parts for i in range(len(p[f"attr.{name}.offsets"]) - 1)]
        return out

    def label_index(self):
        ids = [self._read(os.path.join(self.path, "labelIndex", f"ids.{k}.npy"), "<u8", n)
               for k, n in enumerate(self.index_chunks)]
        return np.concatenate([np.asarray(i) for i in ids]) if ids else np.zeros(0, np.uint64)

    def check(self):
        """Every invariant, over every array: returns the levels read."""
        levels = [self.level(L) for L in range(len(self.counts))]
        for L, level in enumerate(levels):
            where = os.path.join(self.path, "levels", str(L))
            kids = level["children"].astype(np.int64)
            first = level["firstChild"]
            # Children consecutive: each node's first child is where the one before ends.
            _require((first[1:] == first[:-1] + kids[:-1]).all() and (L + 1 == len(levels) or first[0] == 0),
                     where, "children not consecutive")
            if L + 1 < len(levels):
                _require(int(kids.sum()) == self.counts[L + 1], where,
                         f"{int(kids.sum())} children; the level below holds {self.counts[L + 1]}")
                below = levels[L + 1]
                expected = np.repeat(np.arange(len(kids)), kids)
                _require((below["parent"] == expected).all(), os.path.join(self.path, "levels", str(L + 1)),
                         "a parent disagrees with the level above's children")
            else:
                _require((kids == 0).all(), where, "children below the last level")
        labels = [label for level in levels for label in level["labels"]]
        ids = self.label_index()
        where = os.path.join(self.path, "labelIndex")
        _require(np.array_equal(np.sort(ids), np.arange(self.nodes, dtype=np.uint64)), where,
                 "not every store id once")
        keys = [(fold(labels[int(i)]), int(i)) for i in ids]
        _require(all(a <= b for a, b in zip(keys, keys[1:])), where, "ids not in the order of their labels")
        return levels

    def label(self, store_id):
        level = int(np.searchsorted(self.level_start, store_id, side="right")) - 1
        position = store_id - int(self.level_start[level])
        k, start = 0, 0
        while position >= start + self.chunks[level][k]:
            start += self.chunks[level][k]
            k += 1
        chunk = self.chunk(level, k)
        i = position - start
        return bytes(chunk["labels"][int(chunk["labelOffsets"][i]):int(chunk["labelOffsets"][i + 1])])


def fold(label):
    """A label as the index orders it: ASCII letters in lower case, bytewise."""
    return label.translate(FOLD)


FOLD = bytes(c + 32 if 65 <= c <= 90 else c for c in range(256))


def main(argv):
    if len(argv) != 1:
        print("usage: python3 -m vornis_index.store STORE", file=sys.stderr)
        return 2
    try:
        store = Store(argv[0])
        store.check()
    except StoreError as error:
        print(f"vornis-index: {error}", file=sys.stderr)
        return 1
    print(f"{argv[0]}: {store.nodes:,} nodes on {len(store.counts)} levels; every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
