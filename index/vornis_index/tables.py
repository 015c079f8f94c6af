"""Tables: dicts of equally long numpy columns, the unit every task passes on.

A table is a plain dict (column name -> 1-d numpy array), so that it pickles
cheaply between workers and needs no class on the other side.
"""

import numpy as np


def length(table):
    for column in table.values():
        return len(column)
    return 0


def empty_like(table):
    return {name: column[:0] for name, column in table.items()}


def take(table, index):
    """The rows at index (an integer array or a boolean mask), in that order."""
    return {name: column[index] for name, column in table.items()}


def concat(tables, template=None):
    """The rows of tables one after the other (columns of the first non-empty one)."""
    tables = [t for t in tables if t is not None]
    if not tables:
        return {} if template is None else empty_like(template)
    names = list(tables[0].keys())
    return {name: np.concatenate([t[name] for t in tables]) for name in names}


def split(table, bucket, count):
    """count tables: the rows whose bucket is k go to the k-th, keeping their order."""
    order = np.argsort(bucket, kind="stable")
    sorted_buckets = bucket[order]
    bounds = np.searchsorted(sorted_buckets, np.arange(count + 1))
    ordered = take(table, order)
    return [
        {name: column[bounds[k]:bounds[k + 1]] for name, column in ordered.items()}
        for k in range(count)
    ]


def group_starts(sorted_keys):
    """Where each run of equal rows starts in keys sorted already (a list of arrays
    compared together), and the run of every row."""
    n = len(sorted_keys[0])
    if n == 0:
        return np.zeros(0, dtype=np.int64), np.zeros(0, dtype=np.int64)
    change = np.zeros(n, dtype=bool)
    change[0] = True
    for key in sorted_keys:
        change[1:] |= key[1:] != key[:-1]
    starts = np.flatnonzero(change)
    runs = np.cumsum(change) - 1
    return starts, runs


def ragged_positions(starts, lengths):
    """The positions starts[i] .. starts[i] + lengths[i] - 1 of every i, one after
    the other, and for each the index i it belongs to."""
    lengths = lengths.astype(np.int64)
    total = int(lengths.sum())
    owner = np.repeat(np.arange(len(lengths), dtype=np.int64), lengths)
    if total == 0:
        return np.zeros(0, dtype=np.int64), owner
    before = np.cumsum(lengths) - lengths
    within = np.arange(total, dtype=np.int64) - np.repeat(before, lengths)
    return np.repeat(starts.astype(np.int64), lengths) + within, owner


def segment_sums(values, lengths, dtype=None):
    """The sum of each run of values (runs of the given lengths, in order; empty runs sum to 0)."""
    lengths = lengths.astype(np.int64)
    out = np.zeros(len(lengths), dtype=dtype or values.dtype)
    nonempty = lengths > 0
    if values.size == 0 or not nonempty.any():
        return out
    starts = (np.cumsum(lengths) - lengths)[nonempty]
    out[nonempty] = np.add.reduceat(values, starts)
    return out


def segment_max(values, lengths, initial):
    lengths = lengths.astype(np.int64)
    out = np.full(len(lengths), initial, dtype=values.dtype)
    nonempty = lengths > 0
    if values.size == 0 or not nonempty.any():
        return out
    starts = (np.cumsum(lengths) - lengths)[nonempty]
    out[nonempty] = np.maximum.reduceat(values, starts)
    return out


def segment_all(values, lengths):
    """Whether every value of each run is true (an empty run: true)."""
    if values.size == 0:
        return np.ones(len(lengths), dtype=bool)
    return segment_sums((~values).astype(np.int64), lengths) == 0
