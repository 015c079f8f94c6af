"""The job: reads the partitions, builds the tree across the workers, writes the store.

The client holds futures and small figures only (counts per chunk, the
root's chain, reports); every array lives on the workers and goes from
there into the store folder, which the workers and the client share.
"""

import datetime
import json
import math
import os
import shutil
import sys
import tempfile
import time

import numpy as np

from . import FORMAT, FORMAT_VERSION, figures, hashing, inputs, levels, pathlist, tablefile, writer
from .tables import concat

CHUNK = 1 << 18
LAYOUT_WIDTH = 1000.0
ROW_HEIGHT = 20.0
ROW_GAP = 4.0
KEPT_REPORTS = 20


class JobError(Exception):
    pass


class Progress:
    def __init__(self, stream, quiet=False):
        self.stream = stream
        self.quiet = quiet
        self.start = time.monotonic()

    def __call__(self, message):
        if not self.quiet:
            self.stream.write(f"vornis-index: {time.monotonic() - self.start:7.1f} s  {message}\n")
            self.stream.flush()


def summary_of(partition):
    """The small facts of a read partition, without its nodes."""
    out = {k: v for k, v in vars(partition).items() if k not in ("nodes", "extras")}
    out["nodeCount"] = len(partition.nodes["k1"]) if partition.nodes else 0
    return out


def nodes_of_partition(partition, names=None):
    if names is None:
        return partition.nodes
    return tablefile.conform(partition.nodes, names)


def extras_one(partition):
    return partition.extras


def extras_of(*extras):
    """The texts the partitions decoded, by file index."""
    return {i: e for i, e in enumerate(extras) if e}


def with_top(nodes, seeds, names):
    """A table's top, above its roots, as a node of its bucket."""
    top = {k: np.zeros(1, v.dtype) for k, v in nodes.items()}
    top["k1"][:], top["k2"][:] = seeds.top_key()
    top["p1"][:], top["p2"][:] = seeds.top_key()
    for name in names:
        top["value:" + name][:] = np.nan
    out = concat([nodes, top])
    order = np.lexsort((out["k2"], out["k1"]))
    return {k: v[order] for k, v in out.items()}


def first_placed(root_row, here):
    if here:
        return {"row": np.array([root_row], np.int64), "pos": np.zeros(1, np.int64),
                "parent": np.full(1, -1, np.int64)}
    return levels.placed_of()


def flatten(group):
    if isinstance(group, (list, tuple)):
        for item in group:
            yield from flatten(item)
    elif group is not None:
        yield group


def overlapping(starts, ends, lo, hi):
    """The chunks (given by their ranges) that overlap lo .. hi - 1."""
    return [j for j in range(len(starts)) if starts[j] < hi and ends[j] > lo]


class Job:
    def __init__(self, client, options, progress):
        self.client = client
        self.options = options
        self.say = progress
        self.chunk = options.chunk or CHUNK
        self.reports = []
        self.bad_count = 0
        self.held = []

    def submit(self, fn, *args, **kw):
        future = self.client.submit(fn, *args, pure=False, **kw)
        self.held.append(future)
        return future

    def settle(self, *outputs):
        """Waits for a stage's outputs, then lets go of what led to them.
        Every future is held until then: a task whose result the client let
        go can be dropped while a task that needs it is being started."""
        from distributed import wait

        wait([f for group in outputs for f in flatten(group)])
        self.held = []

    def pieces(self, future, count):
        return [self.submit(levels.getitem, future, i) for i in range(count)]

    def report(self, file_index, line, message):
        self.bad_count += 1
        if len(self.reports) < KEPT_REPORTS:
            self.reports.append({"file": self.files[file_index], "line": int(line), "message": message})

    def report_key(self, key, message):
        key = int(key)
        self.report(key >> pathlist.LINE_BITS, key & ((1 << pathlist.LINE_BITS) - 1), message)

    # --- reading -------------------------------------------------------------

    def read(self):
        files, kind = self.files, self.kind
        if kind == "paths":
            parts = [self.submit(pathlist.read_partition, i, f, None, self.seeds) for i, f in enumerate(files)]
            facts = self.client.gather([self.submit(summary_of, p) for p in parts])
            lined = [f for f in facts if f["any_line"]]
            if not lined:
                raise JobError(f"{files[0]}: empty input; expected one path per line")
            self.sized = all(f["all_sized"] for f in lined)
            for i, f in enumerate(facts):
                if f["any_line"] and f["read_sized"] != self.sized:
                    parts[i] = self.submit(pathlist.read_partition, i, files[i], self.sized, self.seeds)
                    facts[i] = self.client.gather(self.submit(summary_of, parts[i]))
            self.suffixed = any(f["suffixed"] for f in facts)
            self.sorted_by_size = self.sizes_sorted(facts)
            self.attributes = []
            for i, f in enumerate(facts):
                for line, message in f["bad"]:
                    self.report(i, line, message)
                self.bad_count += f["bad_count"] - len(f["bad"])
            duplicates = sum(f["duplicate_count"] for f in facts)
            for f in facts:
                for line, first in f["duplicates"]:
                    self.duplicate(line, first)
            self.bad_count += duplicates - sum(len(f["duplicates"]) for f in facts)
            self.rows = sum(f["lines"] for f in facts)
            self.names = None
        else:
            delimiter = b"\t" if kind == "tsv" else b","
            parts = [self.submit(tablefile.read_table, i, f, delimiter, self.seeds)
                     for i, f in enumerate(files)]
            try:
                facts = self.client.gather([self.submit(summary_of, p) for p in parts])
            except tablefile.TableError as error:
                raise JobError(str(error)) from None
            self.sized = False
            numbers = {}
            for f in facts:
                for name, only_numbers in f["attributes"]:
                    numbers[name] = numbers.get(name, True) and only_numbers
            self.names = self.attribute_names(numbers)
            self.attributes = [{"name": n, "type": "number" if numbers[n] else "text"} for n in self.names]
            for i, f in enumerate(facts):
                for line, message in f["bad"]:
                    self.report(i, line, message)
                self.bad_count += f["bad_count"] - len(f["bad"])
            self.rows = sum(f["rows"] + f["bad_count"] for f in facts)
            if sum(f["rows"] for f in facts) == 0:
                raise JobError(f"{files[0]}: no rows; expected at least one node")
        self.bytes = sum(f["bytes"] for f in facts)
        self.say(f"read {len(files)} file{'s' if len(files) != 1 else ''}, "
                 f"{self.bytes:,} bytes, {self.rows:,} {'lines' if kind == 'paths' else 'rows'}")
        self.parts = parts
        self.extras = self.submit(extras_of, *[self.submit(extras_one, p) for p in parts])
        self.settle(self.parts, self.extras)

    def attribute_names(self, numbers):
        """The attributes kept: names that make file names (not empty, no '/',
        NUL, '.' or '..')."""
        kept = []
        for name in numbers:
            if not name or "/" in name or "\0" in name or name in (".", "..") or name.startswith("."):
                self.say(f"warning: the column \"{name}\" is left out: its name cannot name a file")
                continue
            kept.append(name)
        return kept

    def duplicate(self, line, first):
        line, first = int(line), int(first)
        mask = (1 << pathlist.LINE_BITS) - 1
        where = self.files[first >> pathlist.LINE_BITS]
        self.report(line >> pathlist.LINE_BITS, line & mask,
                    f"listed again (first on {os.path.basename(where)} line {first & mask}); the first is kept")

    @staticmethod
    def sizes_sorted(facts):
        """Whether the listed sizes, in line order over all files, never grow or never shrink."""
        orders = [f["sized_order"] for f in facts if f.get("sized_order")]
        if not orders:
            return True
        down = all(o[2] for o in orders) and all(a[1] >= b[0] for a, b in zip(orders, orders[1:]))
        up = all(o[3] for o in orders) and all(a[1] <= b[0] for a, b in zip(orders, orders[1:]))
        return down or up

    # --- buckets ---------------------------------------------------------------

    def shuffle(self):
        B = self.buckets
        names = self.names
        splits = [self.submit(levels.split_by_key, self.submit(nodes_of_partition, p, names), B)
                  for p in self.parts]
        by_bucket = [[] for _ in range(B)]
        for s in splits:
            for b, piece in enumerate(self.pieces(s, B)):
                by_bucket[b].append(piece)
        merge = pathlist.merge_nodes if self.kind == "paths" else tablefile.merge_rows
        top_bucket = int(hashing.bucket_of(*[np.array([v], np.uint64) for v in self.seeds.top_key()], B)[0])
        self.top_bucket = top_bucket
        buckets = []
        for b in range(B):
            merged = self.submit(levels.merge_bucket, merge, *by_bucket[b])
            buckets.append(merged)
        self.nodes = [self.submit(levels.nodes_of, m) for m in buckets]
        if self.kind != "paths":
            self.nodes[top_bucket] = self.submit(with_top, self.nodes[top_bucket], self.seeds, names)
        dup = self.client.gather([self.submit(lambda m: (m["duplicates"], m["duplicateCount"]), m)
                                  for m in buckets])
        for pairs, count in dup:
            for line, first in pairs:
                if self.kind == "paths":
                    self.duplicate(line, first)
                else:
                    mask = (1 << pathlist.LINE_BITS) - 1
                    self.report_key(line, f"duplicate id (first defined on "
                                          f"{os.path.basename(self.files[first >> pathlist.LINE_BITS])} "
                                          f"line {first & mask}); the first is kept")
            self.bad_count += count - len(pairs)
        rows = [self.submit(levels.child_rows, self.nodes[b], b, B, self.seeds.top) for b in range(B)]
        pieces = [self.pieces(r, B) for r in rows]
        self.children = [self.submit(levels.children_of, self.nodes[b], *[pieces[j][b] for j in range(B)])
                         for b in range(B)]
        self.nodes = [self.submit(levels.slim, n) for n in self.nodes]
        self.settle(self.nodes, self.children)
        self.parts = None

    def find_root(self):
        """The root: a path list's top, or below it the chain of names every
        path starts with, down to the first that is listed or has several
        children; a table's first row without a parent."""
        B = self.buckets
        key = self.seeds.top_key()
        bucket = self.top_bucket
        row = self.client.gather(self.submit(levels.row_of, self.nodes[bucket], int(key[0]), int(key[1])))
        if self.kind != "paths":
            kids, count = self.client.gather(self.submit(levels.children_list, self.children[bucket], row,
                                                         KEPT_REPORTS + 1))
            if count == 0:
                raise JobError(f"{self.files[0]}: no row without a parent (every row has one: a cycle); "
                               "expected exactly one root")
            self.root = kids[0]
            self.root_label = None
            self.rejected = kids[1:]
            self.rejected_count = count - 1
            self.top_row = row
            return
        label = ""
        names = []
        while True:
            info = self.client.gather(self.submit(levels.describe, self.nodes[bucket], self.children[bucket], row))
            if info["listed"] != 0 or info["children"] != 1:
                break
            bucket, row = info["first"]
            info = self.client.gather(self.submit(levels.describe, self.nodes[bucket], self.children[bucket], row))
            names.append(info["label"])
        for src, off, length in names:
            name = self.label_bytes(src, off, length)
            label += name if not label or label.endswith("/") else "/" + name
        self.root = (bucket, row)
        self.root_label = label if names else inputs.list_name(self.options.inputs)
        self.rejected, self.rejected_count = [], 0

    def label_bytes(self, src, off, length):
        if src & (1 << 31):
            extras = self.client.gather(self.extras)
            data = extras.get(src & 0x7FFFFFFF, b"")[off:off + length]
        else:
            with open(self.files[src], "rb") as f:
                f.seek(off)
                data = f.read(length)
        return data.decode("utf-8", "surrogateescape")

    # --- levels ------------------------------------------------------------------

    def place(self):
        """Positions level by level: the counts of each level, the chunks'
        child ranges and the placed nodes of every bucket on every level."""
        B, size = self.buckets, self.chunk
        root_bucket, root_row = self.root
        placed = [self.submit(first_placed, root_row, b == root_bucket) for b in range(B)]
        self.placed, self.kept, self.counts, self.child_ranges = [], [], [], []
        count = 1
        while count:
            chunks = (count + size - 1) // size
            self.placed.append(placed)
            self.counts.append(count)
            sent = [self.submit(levels.counts_to_chunks, self.children[b], placed[b], b, size, chunks)
                    for b in range(B)]
            sent = [self.pieces(s, chunks) for s in sent]
            prefixes = [self.submit(levels.chunk_prefix, *[sent[b][c] for b in range(B)]) for c in range(chunks)]
            totals = self.client.gather([self.submit(levels.getitem, p, 1) for p in prefixes])
            offsets = np.concatenate([[0], np.cumsum(totals)]).astype(np.int64)
            self.child_ranges.append((offsets[:-1].tolist(), offsets[1:].tolist()))
            back = [self.pieces(self.submit(levels.first_children, prefixes[c], int(offsets[c]), B), B)
                    for c in range(chunks)]
            handed = [self.submit(levels.hand_out, self.children[b], B, *[back[c][b] for c in range(chunks)])
                      for b in range(B)]
            self.kept.append([self.submit(levels.getitem, h, 0) for h in handed])
            outs = [self.pieces(self.submit(levels.getitem, h, 1), B) for h in handed]
            placed = [self.submit(levels.placed_of, *[outs[j][b] for j in range(B)]) for b in range(B)]
            count = int(offsets[-1])
            self.settle(placed, self.kept[-1])
            self.say(f"level {len(self.counts) - 1}: {self.counts[-1]:,} nodes")
        self.nodes_total = sum(self.counts)

    def check_unplaced(self):
        """Table rows no level reached, reported and counted: unknown
        parents, roots too many, and the rows below them or in a cycle."""
        if self.kind == "paths":
            return
        B = self.buckets
        first_of = lambda nodes, rows: nodes["first"][rows]
        orphans = self.client.gather([self.submit(levels.orphans_of, c) for c in self.children])
        reported = set()
        for b in range(B):
            for child_bucket in np.unique(orphans[b]["bucket"]).tolist():
                rows = orphans[b]["row"][orphans[b]["bucket"] == child_bucket]
                keys = self.client.gather(self.submit(first_of, self.nodes[child_bucket], rows))
                for key in keys.tolist():
                    reported.add(key)
                    self.note(key, "unknown parent; expected the id of another row "
                                   "(left out with the rows below it)")
        for kb, kr in self.rejected:
            key = int(self.client.gather(self.submit(first_of, self.nodes[kb], np.array([kr])))[0])
            reported.add(key)
            self.note(key, "several roots: a row without a parent after the first; expected "
                           "exactly one root (left out with the rows below it)")
        unplaced = []
        for b in range(B):
            placed = [self.placed[level][b] for level in range(len(self.placed))]
            drop = self.top_row if b == self.top_bucket else None
            unplaced.append(self.submit(levels.unplaced, self.nodes[b], False, *placed, drop=drop))
        unplaced = self.client.gather(unplaced)
        self.bad_count += sum(u[1] for u in unplaced)
        for key in sorted(k for u in unplaced for k in u[0] if k not in reported):
            self.note(key, "not under the root: its parents lead to a row left out or form a cycle")

    def note(self, key, message):
        """A report of a row counted elsewhere."""
        if len(self.reports) < KEPT_REPORTS:
            key = int(key)
            self.reports.append({"file": self.files[key >> pathlist.LINE_BITS],
                                 "line": key & ((1 << pathlist.LINE_BITS) - 1), "message": message})

    # --- position space ---------------------------------------------------------

    def gather_chunks(self):
        size = self.chunk
        per_level = [(c + size - 1) // size for c in self.counts]
        base = np.concatenate([[0], np.cumsum(per_level)]).astype(np.int64).tolist()
        columns = ["src", "off", "len", "listed"]
        if self.kind == "paths":
            columns += ["size"]
        for name in self.names or []:
            columns += ["value:" + name, "tsrc:" + name, "toff:" + name, "tlen:" + name]
        B = self.buckets
        spread = []
        for b in range(B):
            args = []
            for level in range(len(self.counts)):
                args += [self.placed[level][b], self.kept[level][b]]
            spread.append(self.pieces(self.submit(levels.spread, self.nodes[b], self.children[b],
                                                  len(self.counts), size, base, columns, *args), base[-1]))
        self.chunks = [[self.submit(levels.assemble, *[spread[b][base[level] + c] for b in range(B)])
                        for c in range(per_level[level])] for level in range(len(self.counts))]
        self.settle(self.chunks)
        self.placed = self.kept = None

    def bounds(self, level):
        size, n = self.chunk, self.counts[level]
        starts = list(range(0, n, size))
        return starts, [min(s + size, n) for s in starts]

    def bottom_up(self):
        modes = ["count"]
        if self.sized:
            modes += ["du", "find"]
        weight = self.options.weight
        summed = []
        if weight and self.kind != "paths":
            summed = [weight]
            modes.append("total:" + weight)
        params = {"modes": modes, "summed": summed, "sized": self.sized,
                  "suffixed": getattr(self, "suffixed", False)}
        depth = len(self.counts)
        results = [None] * depth
        projected = [None] * depth
        facts = []
        # What a level's chunk needs of its children's: only these columns travel.
        wanted = ["pos", "descendants", "height"] + ["total:" + n for n in summed] + ["w:" + m for m in modes]
        if self.sized:
            wanted += ["sum", "below", "lastBelow", "listed", "size"]
        for level in reversed(range(depth)):
            row, outs = [], []
            los, his = self.child_ranges[level]
            below_starts, below_ends = self.bounds(level + 1) if level + 1 < depth else ([], [])
            for c, chunk in enumerate(self.chunks[level]):
                args = []
                for j in overlapping(below_starts, below_ends, los[c], his[c]):
                    args += [below_starts[j], projected[level + 1][j]]
                out = self.submit(figures.bottom_up, chunk, params, *args)
                row.append(self.submit(figures.without_sums, out))
                outs.append(out)
                if self.sized:
                    facts.append(self.submit(levels.getitem, out, 1))
            results[level] = row
            projected[level] = [self.submit(figures.project, out, wanted) for out in outs]
        self.figures = results
        self.facts = self.client.gather(facts)
        self.settle(self.figures)
        self.chunks = None
        self.say("figures below every node")

    def choose_weight(self):
        weight = self.options.weight
        self.manifest_weight = None
        if self.sized:
            f = self.facts
            nested = any(x["nested"] for x in f)
            holds = all(x["holdsContents"] for x in f)
            more = all(x["holdsMore"] for x in f)
            post = all(x["postorder"] for x in f)
            du = nested and holds and (post or (more and self.sorted_by_size))
            self.size_column = "value:du" if du else "value:find"
            if weight and weight != "size":
                raise JobError(f"no attribute \"{weight}\" to weigh nodes by; numeric attributes: size")
            self.mode = "du" if du else "find"
            self.manifest_weight = "size"
            self.attributes = [{"name": "size", "type": "number", "summed": True,
                                "column": self.size_column, "zeroAbsent": True}]
        elif self.kind == "paths":
            if weight:
                raise JobError(f"no attribute \"{weight}\" to weigh nodes by; the list has no sizes")
            self.mode = "count"
        else:
            if weight:
                found = [a for a in self.attributes if a["name"] == weight]
                if not found or found[0]["type"] != "number":
                    numeric = ", ".join(a["name"] for a in self.attributes if a["type"] == "number")
                    what = "is not a number" if found else "does not exist"
                    raise JobError(f"the attribute \"{weight}\" {what}: no weight to weigh nodes by; "
                                   f"numeric attributes: {numeric or 'none'}")
                self.mode = "total:" + weight
                self.manifest_weight = weight
            else:
                self.mode = "count"
            for a in self.attributes:
                summed = a["name"] == weight
                a["summed"] = summed
                a["column"] = ("total:" if summed else "value:") + a["name"]
                a["zeroAbsent"] = False
        root_w = self.client.gather(self.submit(lambda t, m: float(t["w:" + m][0]), self.figures[0][0], self.mode))
        self.counted = self.mode == "count" or root_w <= 0
        if self.counted:
            self.mode = "count"

    def lay_out(self):
        mode = self.mode
        depth = len(self.counts)
        tails = [self.client.gather([self.submit(figures.tail, t, mode) for t in self.figures[level]])
                 for level in range(depth)]
        laid = [[self.submit(figures.lay_out, self.figures[0][0], mode, LAYOUT_WIDTH, self.counted, (0.0, 0))]]
        for level in range(1, depth):
            row = []
            los, his = self.child_ranges[level - 1]
            parent_starts, _ = self.bounds(level - 1)
            starts, ends = self.bounds(level)
            wanted = ["pos", "left", "span", "w:" + mode, "kidsW:" + mode, "children", "firstChild"]
            parents = [self.submit(figures.project, p, wanted) for p in laid[level - 1]]
            for c, chunk in enumerate(self.figures[level]):
                args = []
                for j in overlapping(los, his, starts[c], ends[c]):
                    args += [parent_starts[j], parents[j]]
                row.append(self.submit(figures.lay_out, chunk, mode, LAYOUT_WIDTH, self.counted,
                                       self.earlier(tails[level], c), *args))
            laid.append(row)
        self.laid = laid
        self.settle(self.laid)
        self.say("layout")

    @staticmethod
    def earlier(tails, c):
        """The weight and count of the siblings of chunk c's first node in the chunks before it."""
        first_parent = tails[c][0]
        weight, count = 0.0, 0
        for j in range(c - 1, -1, -1):
            p0, p1, w, n = tails[j]
            if p1 != first_parent:
                break
            weight += w
            count += n
            if p0 != p1:
                break
        return weight, count

    # --- writing -----------------------------------------------------------------

    def write(self, folder):
        attributes = [dict(a) for a in self.attributes]
        params = {"files": self.files, "attributes": attributes, "rootLabel": self.root_label}
        samples = []
        written = []
        for level, row in enumerate(self.laid):
            for c, chunk in enumerate(row):
                chunk = self.submit(absent_zeros, chunk, attributes)
                written.append((level, c))
                samples.append(self.submit(write_chunk_with_extras, chunk, folder, level, c, params, self.extras))
        samples = self.client.gather(samples)
        self.say(f"wrote {self.nodes_total:,} nodes")
        self.index_labels(folder, samples, written)

    def index_labels(self, folder, samples, written):
        words = np.sort(np.concatenate([s for s in samples if len(s)] or [np.zeros(0, np.uint64)]))
        ranges = max(1, math.ceil(self.nodes_total / self.chunk))
        if ranges > 1 and len(words):
            picks = np.linspace(0, len(words) - 1, ranges + 1)[1:-1].astype(np.int64)
            splitters = np.unique(words[picks])
        else:
            splitters = np.zeros(0, np.uint64)
        level_start = np.concatenate([[0], np.cumsum(self.counts)]).astype(np.int64)
        keys = []
        for level, c in written:
            first_id = int(level_start[level] + c * self.chunk)
            keys.append(self.submit(writer.index_keys, folder, level, c, first_id, splitters, len(splitters) + 1))
        pieces = [self.pieces(k, len(splitters) + 1) for k in keys]
        os.makedirs(os.path.join(folder, "labelIndex"), exist_ok=True)
        sorted_ranges = [self.submit(labels_sorted, *[p[r] for p in pieces]) for r in range(len(splitters) + 1)]
        counts = self.client.gather([self.submit(len, s) for s in sorted_ranges])
        outs, self.index_chunks = [], []
        for r, n in enumerate(counts):
            if n == 0:
                continue
            outs.append(self.submit(write_ids, folder, len(self.index_chunks), sorted_ranges[r]))
            self.index_chunks.append(int(n))
        self.client.gather(outs)
        self.say("label index")

    def manifest(self, seconds, workers):
        size = self.chunk
        return {
            "format": FORMAT, "version": FORMAT_VERSION,
            "nodes": int(self.nodes_total), "layoutWidth": LAYOUT_WIDTH,
            "rowHeight": ROW_HEIGHT, "rowGap": ROW_GAP,
            "weight": self.manifest_weight,
            "levels": [{"count": int(n), "chunks": [min(size, n - s) for s in range(0, n, size)]}
                       for n in self.counts],
            "labelIndex": {"chunks": self.index_chunks},
            "attributes": [{"name": a["name"], "type": a["type"], "summed": bool(a["summed"])}
                           for a in self.attributes],
            "input": {"kind": "paths" if self.kind == "paths" else "table", "files": self.files,
                      "rows": int(self.rows), "badRows": int(self.bad_count), "reports": self.reports},
            "root": self.root_label if self.root_label is not None else self.table_root_label(),
            "created": datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds"),
            "job": {"workers": int(workers), "seconds": round(seconds, 3)},
        }

    def table_root_label(self):
        bucket, row = self.root
        info = self.client.gather(self.submit(levels.describe, self.nodes[bucket], self.children[bucket], row))
        return self.label_bytes(*info["label"])

    def run(self, folder, workers):
        started = time.monotonic()
        self.files = inputs.list_files(self.options.inputs)
        self.kind = inputs.choose_format(self.files, self.options.format)
        self.seeds = hashing.Seeds()
        self.buckets = self.options.buckets or max(4, 2 * workers)
        self.read()
        self.shuffle()
        self.find_root()
        self.place()
        self.check_unplaced()
        self.gather_chunks()
        self.bottom_up()
        self.choose_weight()
        self.lay_out()
        self.write(folder)
        return self.manifest(time.monotonic() - started, workers)


def absent_zeros(chunk, attributes):
    """A cumulative size of 0 is no size (the viewer keeps no zero): NaN."""
    out = dict(chunk)
    for a in attributes:
        if a["type"] == "number" and a.get("zeroAbsent"):
            values = out[a["column"]]
            out[a["column"]] = np.where(values == 0, np.nan, values)
    return out


def write_chunk_with_extras(chunk, folder, level, index, params, extras):
    return writer.write_chunk(chunk, folder, level, index, dict(params, extras=extras))


def labels_sorted(*pieces):
    from .labels import sort_labels
    return sort_labels(*pieces)


def write_ids(folder, index, ids):
    from . import npy
    npy.write(os.path.join(folder, "labelIndex", f"ids.{index}.npy"), ids, "<u8")
    return len(ids)


# --- the store folder ---------------------------------------------------------------


def is_store(path):
    try:
        with open(os.path.join(path, "manifest.json"), "rb") as f:
            return json.load(f).get("format") == FORMAT
    except (OSError, ValueError, AttributeError):
        return False


def build(options, client, workers, progress):
    """Builds the store at options.output: into a new folder beside it,
    renamed over it only when everything is written."""
    target = os.path.abspath(options.output)
    parent = os.path.dirname(target) or "."
    if os.path.lexists(target) and not (os.path.isdir(target) and not os.path.islink(target)
                                        and is_store(target)):
        raise JobError(f"{options.output}: exists and is not a store; left alone")
    if not os.path.isdir(parent):
        raise JobError(f"{options.output}: no folder {parent} to write it in")
    folder = tempfile.mkdtemp(prefix="." + os.path.basename(target) + ".", suffix=".partial", dir=parent)
    try:
        os.chmod(folder, 0o755)
        manifest = Job(client, options, progress).run(folder, workers)
        path = os.path.join(folder, "manifest.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(manifest, f, indent=1, ensure_ascii=False)
            f.write("\n")
            f.flush()
            os.fsync(f.fileno())
        old = None
        if os.path.lexists(target):
            old = tempfile.mkdtemp(prefix="." + os.path.basename(target) + ".", suffix=".old", dir=parent)
            os.rename(target, os.path.join(old, "store"))
        os.rename(folder, target)
        folder = None
        if old:
            shutil.rmtree(old, ignore_errors=True)
        return manifest
    finally:
        if folder:
            shutil.rmtree(folder, ignore_errors=True)
