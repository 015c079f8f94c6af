"""vornis-index: builds a Vornis tree store from partitioned inputs on a Dask cluster.

The store is a folder of plain little-endian arrays, one set per level of the
tree, sorted by position in the weighted layout, with a label arena, the
attributes and a JSON manifest (docs/store.md).  The viewer maps it and
draws it without loading it.
"""

FORMAT = "vornis-store"
FORMAT_VERSION = 1
