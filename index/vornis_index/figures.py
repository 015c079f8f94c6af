"""Position space: each level a run of chunks of consecutive positions, where
the figures below each node are segmented sums over the next level's
chunks (bottom-up, deepest level first) and the layout a prefix sum within
a level (top-down).

A node's children are consecutive on the next level, so a chunk needs only
the few chunks of the next level that hold its children's range, and the
chunks of the level above that hold its parents.
"""

import numpy as np

from .tables import concat, segment_max, segment_sums


def rows_of(chunks, lo, hi, columns):
    """The columns of positions lo .. hi - 1 of a level, from (first
    position, table) pairs covering them."""
    parts = []
    for first, table in chunks:
        n = len(table["pos"])
        a, b = max(lo - first, 0), min(hi - first, n)
        if a < b:
            parts.append({c: table[c][a:b] for c in columns})
    if not parts:
        return None
    return concat(parts)


def cleaned(values):
    """A weight as it counts: NaN stays NaN (the children's sum stands in),
    what is not a finite positive number weighs nothing."""
    return np.where(np.isnan(values), np.nan, np.where(np.isfinite(values) & (values > 0), values, 0.0))


def bottom_up(chunk, params, *below):
    """The figures of a chunk's nodes from their children's (below:
    alternating first positions and tables of the next level's chunks that
    hold the children): descendants, height, the totals of the summed
    attributes, the candidates of the layout's weight and their children's
    sums; and for a sized path list the sums that tell du's lists from
    find's, with the facts the choice needs."""
    below_chunks = list(zip(below[0::2], below[1::2]))
    n = len(chunk["pos"])
    counts = chunk["children"]
    out = dict(chunk)
    lo = int(chunk["firstChild"][0]) if n else 0
    hi = int(chunk["firstChild"][-1] + counts[-1]) if n else 0
    modes = params["modes"]
    summed = params["summed"]
    sized = params["sized"]
    columns = ["descendants", "height"] + ["total:" + s for s in summed] + ["w:" + m for m in modes]
    if sized:
        columns += ["sum", "below", "lastBelow", "listed", "size"]
    kids = rows_of(below_chunks, lo, hi, columns) if hi > lo else None
    if kids is None:
        counts = np.zeros(n, dtype=np.int64)
        kids = {c: np.zeros(0, dtype=np.float64) for c in columns}
        kids["descendants"] = np.zeros(0, np.uint64)
        kids["height"] = np.zeros(0, np.uint32)
        kids["listed"] = np.zeros(0, np.uint64)
        kids["lastBelow"] = np.zeros(0, np.uint64)
    out["descendants"] = segment_sums(kids["descendants"] + np.uint64(1), counts, np.uint64)
    out["height"] = np.where(counts > 0, segment_max(kids["height"], counts, np.uint32(0)) + 1,
                             0).astype(np.uint32)
    for name in summed:
        own = chunk["value:" + name]
        out["total:" + name] = np.where(np.isfinite(own), own, 0.0) + segment_sums(
            kids["total:" + name], counts, np.float64)
    facts = {}
    if sized:
        own = chunk["size"]
        listed = chunk["listed"] > 0
        kid_listed = kids["listed"] > 0
        below_sizes = segment_sums(np.where(kid_listed, kids["size"], kids["below"]), counts, np.float64)
        sums = own + segment_sums(kids["sum"], counts, np.float64)
        last = np.maximum(kids["lastBelow"], np.where(kid_listed, kids["listed"], np.uint64(0)))
        last_below = segment_max(last, counts, np.uint64(0))
        out["below"], out["sum"], out["lastBelow"] = below_sizes, sums, last_below
        judged = listed & (last_below != 0)
        slack = own * 0.1 + 1024.0 if params["suffixed"] else np.zeros(n)
        facts = {
            "nested": bool(judged.any()),
            "holdsContents": bool((own + slack >= below_sizes)[judged].all()),
            "holdsMore": bool((own + slack > below_sizes)[judged].all()),
            "postorder": bool((chunk["listed"] > last_below)[judged].all()),
        }
        out["value:du"] = np.where(listed, own, below_sizes)
        out["value:find"] = sums
    for mode in modes:
        kids_w = segment_sums(kids["w:" + mode], counts, np.float64)
        if mode == "count":
            w = out["descendants"].astype(np.float64) + 1.0
        elif mode in ("du", "find"):
            value = out["value:" + mode]
            w = cleaned(np.where(value == 0, np.nan, value))
        else:
            w = cleaned(out["total:" + mode[len("total:"):]])
        out["w:" + mode] = np.where(np.isnan(w), kids_w, w)
        out["kidsW:" + mode] = kids_w
    return out, facts


def tail(chunk, mode):
    """The chunk's first and last parents and the weight and count of its
    nodes under the last parent: what the next chunk's first siblings need."""
    n = len(chunk["pos"])
    if n == 0:
        return None
    last = chunk["parent"][-1]
    mine = chunk["parent"] == last
    return (int(chunk["parent"][0]), int(last), float(chunk["w:" + mode][mine].sum()), int(mine.sum()))


def lay_out(chunk, mode, width, counted, earlier, *parents):
    """The bars of a chunk: left edge and width. Level 0 spans the whole
    width. Otherwise parents alternates first positions and tables of the
    level above; earlier is the weight and count of the siblings of the
    chunk's first node that lie in the chunks before."""
    out = {k: v for k, v in chunk.items()}
    n = len(chunk["pos"])
    w = chunk["w:" + mode]
    if not parents:
        out["left"] = np.zeros(n)
        out["span"] = np.full(n, float(width))
        return out
    parent_chunks = list(zip(parents[0::2], parents[1::2]))
    plo, phi = int(chunk["parent"][0]), int(chunk["parent"][-1]) + 1
    p = rows_of(parent_chunks, plo, phi, ["left", "span", "w:" + mode, "kidsW:" + mode, "children",
                                          "firstChild"])
    k = chunk["parent"] - plo
    kids_w = p["kidsW:" + mode][k]
    share = kids_w if counted else np.maximum(p["w:" + mode][k], kids_w)
    span = p["span"][k]
    children = p["children"][k].astype(np.float64)
    with np.errstate(divide="ignore", invalid="ignore"):
        widths = np.where(kids_w > 0, span * (w / share), span / children)
    # Each parent's children from its left edge on, the first group after
    # the siblings in the chunks before.
    lo = int(chunk["pos"][0])
    first_sibling = np.maximum(p["firstChild"][k], lo) - lo
    ends = np.cumsum(widths)
    starts = ends - widths
    left = p["left"][k] + (starts - starts[first_sibling])
    earlier_w, earlier_count = earlier
    if earlier_count:
        with np.errstate(divide="ignore", invalid="ignore"):
            shift = span[0] * (earlier_w / share[0]) if kids_w[0] > 0 else span[0] / children[0] * earlier_count
        left = np.where(k == 0, left + shift, left)
    out["left"] = left
    out["span"] = widths
    return out


def project(table, columns):
    """Only the columns a task on another worker needs of a chunk (of a
    bottom-up result: of its table)."""
    if isinstance(table, tuple):
        table = table[0]
    return {c: table[c] for c in columns}


def without_sums(result):
    """A chunk's figures without the du/find sums its parents needed (they
    travel in the projection made before this drops them)."""
    out, _ = result
    return {k: v for k, v in out.items() if k not in ("below", "sum", "lastBelow")}
