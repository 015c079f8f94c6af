"""Bucket space: the nodes spread over buckets by the hash of their key, and
the tree's order found there one level at a time.

Every function is a task: it takes tables (dicts of numpy columns) and
returns new ones, never changing its arguments, so that a task run twice
(a worker lost, a result moved) gives the same answer.

The order of a level is its parents' order, then each parent's children in
input order (the first line through them).  Placing level L + 1 takes three
rounds: the buckets send each placed node's child count to the chunk of its
position, the chunks turn the counts into first-child positions (a prefix
sum, offset by the totals of the chunks before), and the buckets hand out
consecutive positions to the children, sent to the children's buckets.
"""

import numpy as np

from . import hashing
from .tables import concat, ragged_positions, split, take

KEPT_REPORTS = 20


def key_view(k1, k2):
    keys = np.empty(len(k1), dtype=[("a", "<u8"), ("b", "<u8")])
    keys["a"] = k1
    keys["b"] = k2
    return keys


def split_by_key(nodes, count):
    """A partition's nodes, one table per bucket."""
    return split(nodes, hashing.bucket_of(nodes["k1"], nodes["k2"], count), count)


def merge_bucket(merge, *pieces):
    """The bucket's nodes, each key once, sorted by key (merge combines the
    records of one key and reports the rows listing it again), and the
    reports: (count, first few (line, first line) pairs)."""
    reports = []
    counter = [0]

    def report(pairs):
        counter[0] += len(pairs)
        room = KEPT_REPORTS - len(reports)
        reports.extend(pairs[:max(room, 0)])

    nodes = merge(concat(list(pieces)), None, report)
    return {"nodes": nodes, "duplicates": reports, "duplicateCount": counter[0]}


def nodes_of(bucket):
    return bucket["nodes"]


def child_rows(nodes, bucket, count, top):
    """Each node of the bucket but the top as a child of its parent, sent to
    the parent's bucket."""
    not_top = ~((nodes["k1"] == top[0]) & (nodes["k2"] == top[1]))
    rows = np.flatnonzero(not_top)
    table = {
        "p1": nodes["p1"][rows], "p2": nodes["p2"][rows],
        "bucket": np.full(len(rows), bucket, dtype=np.int64),
        "row": rows.astype(np.int64),
        "sort": nodes["first"][rows],
    }
    return split(table, hashing.bucket_of(table["p1"], table["p2"], count), count)


def children_of(nodes, *pieces):
    """The bucket's child table: its nodes' children by parent row, each
    parent's in input order; the children whose parent is no node (a table
    row naming an unknown parent) apart as orphans."""
    table = concat(list(pieces))
    n = len(nodes["k1"])
    if not table:
        table = {"p1": np.zeros(0, np.uint64), "p2": np.zeros(0, np.uint64),
                 "bucket": np.zeros(0, np.int64), "row": np.zeros(0, np.int64),
                 "sort": np.zeros(0, np.uint64)}
    keys = key_view(nodes["k1"], nodes["k2"])
    wanted = key_view(table["p1"], table["p2"])
    at = np.searchsorted(keys, wanted)
    found = at < n
    found[found] = keys[at[found]] == wanted[found]
    orphans = {"bucket": table["bucket"][~found], "row": table["row"][~found]}
    kept = take(table, found)
    parent_row = at[found]
    order = np.lexsort((kept["row"], kept["bucket"], kept["sort"], parent_row))
    counts = np.bincount(parent_row, minlength=n).astype(np.int64)
    return {
        "bucket": kept["bucket"][order],
        "row": kept["row"][order], "count": counts, "start": np.cumsum(counts) - counts,
        "orphans": orphans,
    }


def slim(nodes):
    """The bucket's nodes without what only the tree's building needed
    (parents' keys, the names' hashes, depths)."""
    return {k: v for k, v in nodes.items() if k not in ("p1", "p2", "depth", "h64", "hp")}


def orphans_of(children):
    return children["orphans"]


def counts_to_chunks(children, placed, bucket, chunk_size, chunks):
    """The child count of each placed node of the bucket, sent to the chunk
    of its position."""
    rows = placed["row"]
    table = {"pos": placed["pos"], "children": children["count"][rows],
             "bucket": np.full(len(rows), bucket, dtype=np.int64), "row": rows}
    return split(table, np.minimum(placed["pos"] // chunk_size, chunks - 1), chunks)


def chunk_prefix(*pieces):
    """A chunk of a level in position order with the children before each
    node within the chunk, and its children in all."""
    table = concat(list(pieces))
    order = np.argsort(table["pos"], kind="stable")
    table = take(table, order)
    counts = table["children"]
    table["before"] = np.cumsum(counts) - counts
    return table, int(counts.sum())


def first_children(prefix, offset, count):
    """The first-child positions of a chunk's nodes (offset: the children of
    the chunks before), sent back to the nodes' buckets."""
    table = prefix[0]
    out = {"row": table["row"], "pos": table["pos"], "firstChild": table["before"] + offset}
    return split(out, table["bucket"], count)


def hand_out(children, count, *pieces):
    """Positions for the children of the bucket's placed nodes (their first
    children given), sent to the children's buckets; and the first child of
    each placed node, kept for the node's record."""
    frontier = concat(list(pieces))
    rows = frontier["row"]
    starts = children["start"][rows]
    counts = children["count"][rows]
    where, owner = ragged_positions(starts, counts)
    rank = where - np.repeat(starts, counts)
    table = {
        "row": children["row"][where],
        "pos": frontier["firstChild"][owner] + rank,
        "parent": frontier["pos"][owner],
    }
    kept = {"row": rows, "firstChild": frontier["firstChild"]}
    return kept, split(table, children["bucket"][where], count)


def placed_of(*pieces):
    """The nodes of the bucket placed on a new level: row, position, parent."""
    table = concat(list(pieces))
    if not table:
        return {"row": np.zeros(0, np.int64), "pos": np.zeros(0, np.int64),
                "parent": np.zeros(0, np.int64)}
    return table


def getitem(sequence, index):
    return sequence[index]


def describe(nodes, children, row):
    """What the client needs to walk down to the root: a node's listing, its
    child count, its first child's place (bucket, row) and its label's place."""
    count = int(children["count"][row])
    start = int(children["start"][row])
    first = (int(children["bucket"][start]), int(children["row"][start])) if count else None
    return {"listed": int(nodes["listed"][row]), "children": count, "first": first,
            "label": (int(nodes["src"][row]), int(nodes["off"][row]), int(nodes["len"][row])),
            "line": int(nodes["first"][row])}


def children_list(children, row, limit):
    """The (bucket, row) of a node's children in order, the first limit."""
    start = int(children["start"][row])
    count = int(children["count"][row])
    end = start + min(count, limit)
    return list(zip(children["bucket"][start:end].tolist(), children["row"][start:end].tolist())), count


def row_of(nodes, k1, k2):
    keys = key_view(nodes["k1"], nodes["k2"])
    want = key_view(np.array([k1], np.uint64), np.array([k2], np.uint64))
    at = int(np.searchsorted(keys, want)[0])
    if at < len(keys) and keys[at] == want[0]:
        return at
    return -1


def unplaced(nodes, levels, *placed, drop=None):
    """The rows no level reached (a missing parent, a cycle, a root too many),
    as their lines: the first few and how many."""
    reached = np.zeros(len(nodes["k1"]), dtype=bool)
    for table in placed:
        reached[table["row"]] = True
    if drop is not None:
        reached[drop] = True
    lines = np.sort(nodes["first"][~reached])
    return lines[:KEPT_REPORTS].tolist(), int(len(lines)), lines if levels else None


def spread(nodes, children, levels, chunk_size, level_chunk_base, columns, *placed_and_kept):
    """Every placed node of the bucket with its figures, sent to the chunk of
    its level and position (chunks numbered over all levels).
    placed_and_kept: per level, the placed table then the kept first children."""
    tables = []
    for level in range(levels):
        placed = placed_and_kept[2 * level]
        kept = placed_and_kept[2 * level + 1]
        rows = placed["row"]
        first_child = np.zeros(len(rows), dtype=np.int64)
        if kept is not None and len(kept["row"]):
            order = np.argsort(kept["row"])
            at = np.searchsorted(kept["row"][order], rows)
            first_child = kept["firstChild"][order][at]
        t = {"level": np.full(len(rows), level, dtype=np.int64), "pos": placed["pos"],
             "parent": placed["parent"], "firstChild": first_child,
             "children": children["count"][rows]}
        for name in columns:
            t[name] = nodes[name][rows]
        tables.append(t)
    table = concat(tables)
    total = int(level_chunk_base[-1])
    if not table:
        return [None] * total
    base = np.asarray(level_chunk_base, dtype=np.int64)
    per_level = np.diff(base)
    chunk = base[table["level"]] + np.minimum(table["pos"] // chunk_size, per_level[table["level"]] - 1)
    del table["level"]
    return split(table, chunk, total)


def assemble(*pieces):
    """A chunk of a level: its nodes in position order."""
    table = concat([p for p in pieces if p is not None])
    order = np.argsort(table["pos"], kind="stable")
    return take(table, order)
