"""Reading one partition of a CSV/TSV id/parent table, as the viewer's
importer reads a table: a header row naming the columns (an id column: id,
node_id or key; a parent column: parent, parent_id or parentId; a label
column: name, label or title, else the id is the label; names compared
without case, '_', '-' or blanks), then one row per node; RFC 4180 quoting
('""' inside quotes is one quote, a quoted field may hold delimiters and
line breaks); a CSV whose header has no ',' but a ';' is read with ';'.
Empty lines are skipped. Every other column is an attribute: numbers until
a non-empty cell is not one, then texts as written.

A row the viewer would refuse is reported with its file and line and left
out here (counted): a wrong number of fields, an empty id, a quote left
open.  Numeric ids are compared by value, as the viewer does ("1.0" is "1").
"""

import math
import re

import numpy as np

from . import hashing
from .pathlist import EXTRA_SOURCE_BIT, line_key

KEPT_REPORTS = 20
ID_NAMES = ("id", "nodeid", "node", "key")
PARENT_NAMES = ("parent", "parentid", "pid", "parentnode")
LABEL_NAMES = ("name", "label", "title")
JSON_NUMBER = re.compile(rb"-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?")
NUMBER_CELL = re.compile(rb"[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?")


class TableError(Exception):
    """A partition that cannot be read at all (no header naming the columns)."""


def normalized(name):
    out = re.sub(r"[_\-\s]", "", name).lower()
    return out[:11]


def find_column(names, wanted):
    for w in wanted:
        if w in names:
            return names.index(w)
    return -1


class Records:
    """The records of a text: (line, fields) with fields as bytes, decoded
    from quotes; a record with a quote left open is reported and ends the text."""

    def __init__(self, text, delimiter):
        self.text = text
        self.delimiter = delimiter
        self.quote_error = None

    def __iter__(self):
        text, separator = self.text, self.delimiter
        delim = separator[0]
        n = len(text)
        at, line = 0, 1
        while at < n:
            # Line ends between records, empty lines among them.
            while at < n and text[at] in (10, 13):
                if text[at] == 13 and at + 1 < n and text[at + 1] == 10:
                    at += 1
                at += 1
                line += 1
            if at >= n:
                return
            start_line = line
            end = _line_end(text, at)
            if text.find(b'"', at, end) < 0:
                yield start_line, text[at:end].split(separator)
                at = end
                continue
            fields = []
            while True:
                if at < n and text[at] == 34:
                    value, at, lines = _quoted(text, at)
                    if value is None:
                        self.quote_error = (start_line, "unterminated quoted field; expected a closing '\"'")
                        return
                    line += lines
                    if at < n and text[at] != delim and text[at] not in (10, 13):
                        self.quote_error = (start_line, "expected a delimiter or the end of the line "
                                                        "after a closing quote")
                        return
                    fields.append(value)
                else:
                    stop = at
                    while stop < n and text[stop] != delim and text[stop] not in (10, 13):
                        stop += 1
                    fields.append(text[at:stop])
                    at = stop
                if at < n and text[at] == delim:
                    at += 1
                    if at >= n:
                        fields.append(b"")
                        break
                    continue
                break
            yield start_line, fields


def _line_end(text, at):
    lf = text.find(b"\n", at)
    cr = text.find(b"\r", at)
    ends = [e for e in (lf, cr) if e >= 0]
    return min(ends) if ends else len(text)


def _quoted(text, at):
    """A quoted field from at: its bytes, where it ends, the line breaks inside."""
    out = bytearray()
    at += 1
    while True:
        quote = text.find(b'"', at)
        if quote < 0:
            return None, len(text), 0
        out += text[at:quote]
        if quote + 1 < len(text) and text[quote + 1] == 34:
            out += b'"'
            at = quote + 2
            continue
        value = bytes(out)
        lines = value.count(b"\n") + value.count(b"\r") - value.count(b"\r\n")
        return value, quote + 1, lines


def canonical_id(text):
    """An id as the viewer compares it: a number by its value, text as it is;
    None for a number out of the exact range."""
    if not text:
        return text
    if 49 <= text[0] <= 57 and text.isdigit():
        return text
    match = JSON_NUMBER.fullmatch(text)
    if not match:
        return text
    plain = match.group(2) is None and match.group(3) is None
    if plain:
        return b"0" if text == b"-0" else text
    value = float(text)
    if not math.isfinite(value) or abs(value) >= 2.0 ** 53:
        return None
    if value == math.floor(value):
        return b"%.0f" % (0.0 if value == 0 else value)
    return repr(value).encode("ascii")


def number_cell(text):
    stripped = text.strip(b" \t")
    if not stripped or not NUMBER_CELL.fullmatch(stripped):
        return None
    value = float(stripped[1:] if stripped[:1] == b"+" else stripped)
    return value if math.isfinite(value) else None


def choose_delimiter(first_line, delimiter):
    if delimiter != b","[0]:
        return delimiter
    if b"," not in first_line and b";" in first_line:
        return b";"[0]
    return delimiter


class TablePartition:
    def __init__(self):
        self.nodes = None
        self.lines = 0
        self.rows = 0
        self.bad = []
        self.bad_count = 0
        self.attributes = []  # (name, all numbers)
        self.extras = b""
        self.bytes = 0


def read_table(file_index, path, delimiter, seeds):
    """Reads a table file; delimiter is b',' or b'\\t'."""
    with open(path, "rb") as f:
        text = f.read()
    result = TablePartition()
    result.bytes = len(text)
    if text.startswith(b"\xef\xbb\xbf"):
        text = text[3:]
    result.lines = text.count(b"\n") + text.count(b"\r") - text.count(b"\r\n") + (
        0 if text.endswith((b"\n", b"\r")) or not text else 1)
    first_line = text[:_line_end(text, 0)]
    delim = choose_delimiter(first_line, delimiter[0])
    records = Records(text, bytes([delim]))
    it = iter(records)
    try:
        header_line, header = next(it)
    except StopIteration:
        raise TableError(f"{path}: empty input; expected a header row")
    names = [normalized(h.decode("utf-8", "replace")) for h in header]
    id_col = find_column(names, ID_NAMES)
    parent_col = find_column(names, PARENT_NAMES)
    label_col = find_column(names, LABEL_NAMES)
    if id_col < 0:
        raise TableError(f"{path}:{header_line}: expected a header naming an id column (id, node_id or key)")
    if parent_col < 0:
        raise TableError(f"{path}:{header_line}: expected a header naming a parent column "
                         "(parent, parent_id or parentId)")
    attr_cols = [i for i in range(len(header)) if i not in (id_col, parent_col, label_col)]
    attr_names = [header[i].strip(b" \t\r").decode("utf-8", "replace") for i in attr_cols]
    width = len(header)
    extras = bytearray()
    ids, parents, lines, label_at = [], [], [], []
    cells = [[] for _ in attr_cols]  # (offset, length, number or None)
    numbers_only = [True] * len(attr_cols)

    def bad(line, message):
        result.bad_count += 1
        if len(result.bad) < KEPT_REPORTS:
            result.bad.append((line, message))

    def keep(value):
        at = len(extras)
        extras.extend(value)
        return at, len(value)

    for line, fields in it:
        if len(fields) != width:
            bad(line, f"expected {width} fields as in the header, found {len(fields)}")
            continue
        raw_id = fields[id_col]
        if not raw_id:
            bad(line, "expected an id, found an empty field")
            continue
        node_id = canonical_id(raw_id)
        parent = canonical_id(fields[parent_col])
        if node_id is None or parent is None:
            which = raw_id if node_id is None else fields[parent_col]
            bad(line, f"id \"{which.decode('utf-8', 'replace')}\" is out of range; expected a finite "
                      "number below 2^53 in magnitude, or a string")
            continue
        ids.append(node_id)
        parents.append(parent)
        lines.append(line)
        label_at.append(keep(fields[label_col] if label_col >= 0 else raw_id))
        for k, col in enumerate(attr_cols):
            cell = fields[col]
            value = number_cell(cell)
            if value is None and cell.strip(b" \t"):
                numbers_only[k] = False
            at, length = keep(cell)
            cells[k].append((at, length, value))
    if records.quote_error:
        bad(*records.quote_error)
    result.rows = len(ids)
    result.extras = bytes(extras)
    result.attributes = list(zip(attr_names, numbers_only))
    result.nodes = _nodes(file_index, ids, parents, lines, label_at, attr_names, cells, seeds)
    return result


def id_keys(ids, seeds):
    """The keys of ids (texts, canonical): hashed as a one-name path below the top."""
    if not ids:
        return np.zeros(0, np.uint64), np.zeros(0, np.uint64)
    arena = np.frombuffer(b"".join(ids), dtype=np.uint8)
    lengths = np.array([len(i) for i in ids], dtype=np.int64)
    starts = np.cumsum(lengths) - lengths
    h64, hp = hashing.text_hashes(arena, starts, lengths, seeds)
    top1, top2 = seeds.top_key()
    n = len(ids)
    return hashing.chain((np.full(n, top1), np.full(n, top2)), (h64, hp), seeds)


def _nodes(file_index, ids, parents, lines, label_at, attr_names, cells, seeds):
    n = len(ids)
    k1, k2 = id_keys(ids, seeds)
    p1, p2 = id_keys(parents, seeds)
    top1, top2 = seeds.top_key()
    root = np.array([len(p) == 0 for p in parents], dtype=bool)
    p1[root], p2[root] = top1, top2
    keys = line_key(file_index, np.asarray(lines, dtype=np.int64))
    source = np.uint32(file_index) | EXTRA_SOURCE_BIT
    label_at = np.asarray(label_at, dtype=np.int64).reshape(-1, 2)
    nodes = {
        "k1": k1, "k2": k2, "p1": p1, "p2": p2,
        "first": keys, "listed": keys,
        "src": np.full(n, source, dtype=np.uint32),
        "off": label_at[:, 0].copy(), "len": label_at[:, 1].copy(),
    }
    for name, column in zip(attr_names, cells):
        table = np.asarray([(a, b) for a, b, _ in column], dtype=np.int64).reshape(-1, 2)
        nodes["value:" + name] = np.array([np.nan if v is None else v for _, _, v in column],
                                          dtype=np.float64)
        nodes["tsrc:" + name] = np.full(n, source, dtype=np.uint32)
        nodes["toff:" + name] = table[:, 0].copy()
        nodes["tlen:" + name] = table[:, 1].copy()
    return nodes


def conform(nodes, names):
    """The partition's nodes with a column for every attribute of the whole
    input (a file without one: absent, NaN and empty)."""
    n = len(nodes["k1"])
    out = {k: v for k, v in nodes.items() if not k.split(":", 1)[0] in ("value", "tsrc", "toff", "tlen")}
    for name in names:
        if "value:" + name in nodes:
            for prefix in ("value:", "tsrc:", "toff:", "tlen:"):
                out[prefix + name] = nodes[prefix + name]
        else:
            out["value:" + name] = np.full(n, np.nan)
            out["tsrc:" + name] = np.zeros(n, dtype=np.uint32)
            out["toff:" + name] = np.zeros(n, dtype=np.int64)
            out["tlen:" + name] = np.zeros(n, dtype=np.int64)
    return out


def merge_rows(t, result, report):
    """One record per id: the first row defining it; a later one is a
    duplicate, reported as (line, first line)."""
    from .tables import group_starts, take

    n = len(t["k1"])
    if n == 0:
        return t
    order = np.lexsort((t["listed"], t["k2"], t["k1"]))
    s = take(t, order)
    starts, runs = group_starts([s["k1"], s["k2"]])
    rank = np.arange(n) - starts[runs]
    again = np.flatnonzero(rank > 0)
    if len(again) and report is not None:
        report(list(zip(s["listed"][again].tolist(), s["listed"][starts[runs[again]]].tolist())))
    return take(s, starts)
