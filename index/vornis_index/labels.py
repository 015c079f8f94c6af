"""Labels: gathered from the inputs' bytes into each chunk's arena, and the
label index, all store ids sorted by their labels folded to lower case for
ASCII letters (bytewise after folding, ties by id).

The index is sorted by ranges: the chunks' labels are sampled, the samples'
first eight folded bytes cut the ids into ranges, each range is sorted on
its own (by the first 24 bytes, then the whole label where those tie).
"""

import os

import numpy as np

from .tables import concat, group_starts, ragged_positions, take


class Sources:
    """Where label bytes come from: the input files (mapped once per task) and
    the texts the partitions decoded."""

    def __init__(self, files, extras):
        self.files = files
        self.extras = extras
        self.mapped = {}

    def buffer(self, source):
        source = int(source)
        if source & (1 << 31):
            return np.frombuffer(self.extras.get(source & 0x7FFFFFFF, b""), dtype=np.uint8)
        if source not in self.mapped:
            path = self.files[source]
            self.mapped[source] = np.memmap(path, dtype=np.uint8, mode="r") if os.path.getsize(path) \
                else np.zeros(0, dtype=np.uint8)
        return self.mapped[source]


def gather_texts(sources, src, off, ln):
    """The texts at (source, offset, length), back to back, and their offsets (n + 1)."""
    n = len(src)
    ln = ln.astype(np.int64)
    offsets = np.zeros(n + 1, dtype=np.uint64)
    offsets[1:] = np.cumsum(ln)
    arena = np.zeros(int(offsets[-1]), dtype=np.uint8)
    if n == 0:
        return arena, offsets
    starts = offsets[:-1].astype(np.int64)
    for source in np.unique(src):
        rows = np.flatnonzero(src == source)
        positions, owner = ragged_positions(off[rows], ln[rows])
        targets, _ = ragged_positions(starts[rows], ln[rows])
        arena[targets] = sources.buffer(source)[positions]
    return arena, offsets


def labels(chunk, files, extras, root_label=None, columns=("lsrc", "loff", "llen")):
    sources = Sources(files, extras)
    arena, offsets = gather_texts(sources, chunk[columns[0]], chunk[columns[1]], chunk[columns[2]])
    if root_label is not None and len(chunk["pos"]) and chunk["pos"][0] == 0:
        rest = arena[int(offsets[1]):]
        head = np.frombuffer(root_label, dtype=np.uint8)
        arena = np.concatenate([head, rest])
        offsets = offsets - offsets[1] + len(head)
        offsets[0] = 0
    return arena, offsets


def fold_keys(arena, offsets, ids):
    """Sort keys of folded labels (ASCII letters without case): the first 24
    bytes as three big-endian words, the length, the id."""
    n = len(ids)
    lengths = (offsets[1:] - offsets[:-1]).astype(np.int64)
    folded = arena.copy()
    upper = (folded >= 65) & (folded <= 90)
    folded[upper] += 32
    words = []
    for w in range(3):
        word = np.zeros(n, dtype=np.uint64)
        for b in range(8):
            index = w * 8 + b
            present = lengths > index
            at = offsets[:-1].astype(np.int64) + index
            byte = np.zeros(n, dtype=np.uint64)
            byte[present] = folded[at[present]]
            word |= byte << np.uint64(56 - 8 * b)
        words.append(word)
    return {"w0": words[0], "w1": words[1], "w2": words[2], "len": lengths,
            "id": ids.astype(np.uint64)}, folded


def find_keys(arena, offsets, first_id, splitters):
    """A chunk's labels, folded, for the label index: split by the first word
    at the splitters (sorted), each piece with its labels' folded bytes."""
    n = len(offsets) - 1
    ids = np.arange(first_id, first_id + n, dtype=np.uint64)
    keys, folded = fold_keys(arena, offsets, ids)
    bucket = np.searchsorted(splitters, keys["w0"], side="right")
    pieces = []
    count = len(splitters) + 1
    order = np.argsort(bucket, kind="stable")
    bounds = np.searchsorted(bucket[order], np.arange(count + 1))
    starts = offsets[:-1].astype(np.int64)
    lengths = keys["len"]
    for b in range(count):
        rows = order[bounds[b]:bounds[b + 1]]
        piece = {name: column[rows] for name, column in keys.items()}
        # Labels longer than the three words travel with their bytes, for ties.
        long = lengths[rows] > 24
        texts = {}
        for r in rows[long].tolist():
            texts[int(ids[r])] = bytes(folded[starts[r]:starts[r] + lengths[r]])
        pieces.append((piece, texts))
    return pieces


def sample_words(arena, offsets, count=64):
    n = len(offsets) - 1
    if n == 0:
        return np.zeros(0, dtype=np.uint64)
    pick = np.unique(np.linspace(0, n - 1, min(count, n)).astype(np.int64))
    ids = np.zeros(len(pick), dtype=np.uint64)
    sub_offsets = np.zeros(len(pick) + 1, dtype=np.uint64)
    lengths = (offsets[pick + 1] - offsets[pick]).astype(np.int64)
    sub_offsets[1:] = np.cumsum(lengths)
    positions, _ = ragged_positions(offsets[pick].astype(np.int64), lengths)
    keys, _ = fold_keys(arena[positions], sub_offsets, ids)
    return keys["w0"]


def sort_labels(*pieces):
    """One range of the label index: ids in the order of their folded labels
    (ties by id)."""
    tables = [p[0] for p in pieces]
    texts = {}
    for p in pieces:
        texts.update(p[1])
    t = concat(tables)
    if not t or len(t["id"]) == 0:
        return np.zeros(0, dtype=np.uint64)
    order = np.lexsort((t["id"], t["len"], t["w2"], t["w1"], t["w0"]))
    t = take(t, order)
    # Labels equal in their first 24 bytes and longer: by their whole bytes.
    long = t["len"] > 24
    if long.any():
        starts, runs = group_starts([t["w0"], t["w1"], t["w2"], long])
        ends = np.append(starts[1:], len(order))
        ids = t["id"].copy()
        for a, b in zip(starts, ends):
            if b - a > 1 and long[a]:
                group = sorted(ids[a:b].tolist(), key=lambda i: (texts[i], i))
                ids[a:b] = group
        t["id"] = ids
    return t["id"].astype(np.uint64)
