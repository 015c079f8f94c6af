"""Reading one partition of a path list, as the viewer's path-list importer does.

One path per line, '/' between names, optionally after a size and a tab or
blanks (du -ab, find -printf '%s\\t%p\\n', git ls-files).  Lines end with
"\\n", "\\r\\n" or a bare "\\r"; empty lines are skipped; a UTF-8 byte-order
mark at the start is skipped.  A path's names skip empty ones and "."; a
leading "/" is a name of its own.  Sizes are read only when every line of
the whole input carries one (the job decides that over all partitions: a
partition read under the other assumption is read again).  A line with a NUL
byte is a bad row (reported with its file and line, counted, left out).

The partition's result is the nodes it touches: every listed path and every
prefix of one, each once, with its key, its parent's key, its depth, where its
label lies in the file, the first line that passes through it (the input
order of children) and, for a listed path, its line and size.
"""

import numpy as np

from . import hashing
from .tables import concat, group_starts, ragged_positions, take

# A line key: file index in the high bits, line number in the low 40.
LINE_BITS = 40
SUFFIXES = {ord("K"): 1024.0, ord("M"): 1024.0 ** 2, ord("G"): 1024.0 ** 3,
            ord("T"): 1024.0 ** 4, ord("P"): 1024.0 ** 5, ord("E"): 1024.0 ** 6}
TAB, SPACE, SLASH, DOT, QUOTE = 9, 32, ord("/"), ord("."), ord('"')
# Label sources: a file's own bytes, or the texts a partition decoded (git's quoted names).
EXTRA_SOURCE_BIT = np.uint32(1 << 31)


def line_key(file_index, lines):
    return (np.uint64(file_index) << np.uint64(LINE_BITS)) | lines.astype(np.uint64)


def split_lines(buffer, base):
    """The lines of buffer from base: (starts, ends, numbers), ends excluding the line end."""
    n = len(buffer)
    body = buffer[base:]
    cr = body == 13
    lf = body == 10
    after_cr = np.zeros(len(body), dtype=bool)
    after_cr[1:] = cr[:-1]
    is_end = cr | (lf & ~after_cr)
    ends = np.flatnonzero(is_end) + base
    crlf = np.zeros(len(ends), dtype=bool)
    inside = ends + 1 < n
    crlf[inside] = (buffer[ends[inside]] == 13) & (buffer[ends[inside] + 1] == 10)
    starts = np.empty(len(ends) + 1, dtype=np.int64)
    starts[0] = base
    starts[1:] = ends + 1 + crlf
    line_ends = np.empty(len(ends) + 1, dtype=np.int64)
    line_ends[:-1] = ends
    line_ends[-1] = n
    if starts[-1] >= n:  # the text ends with a line end: no last line after it
        starts, line_ends = starts[:-1], line_ends[:-1]
    numbers = np.arange(1, len(starts) + 1, dtype=np.int64)
    return starts, line_ends, numbers


def _first_at_or_after(positions, at, limit):
    """For each at[i], the first of positions (sorted) at or after it, or limit[i] past it."""
    if len(positions) == 0:
        return np.asarray(limit).copy()
    k = np.searchsorted(positions, at)
    found = np.where(k < len(positions), positions[np.minimum(k, len(positions) - 1)], limit)
    return np.minimum(found, limit)


class SizedLines:
    """The size before each path, as parsePathLine reads it."""

    def __init__(self, buffer, starts, ends):
        n = len(starts)
        byte = lambda at: np.where(at < ends, buffer[np.minimum(at, len(buffer) - 1)], 0)
        not_space = np.flatnonzero(buffer != SPACE)
        digit = (buffer >= 48) & (buffer <= 57)
        not_digit = np.flatnonzero(~digit)
        a = _first_at_or_after(not_space, starts, ends)
        d = _first_at_or_after(not_digit, a, ends)
        sized = d > a
        integer_end = d.copy()
        fraction = sized & (byte(d) == DOT)
        f_end = _first_at_or_after(not_digit, d + 1, ends)
        sized &= ~(fraction & (f_end == d + 1))
        number_end = np.where(fraction, f_end, d)
        factor = np.ones(n)
        suffix = np.zeros(n, dtype=bool)
        c = byte(number_end)
        for code, scale in SUFFIXES.items():
            hit = sized & (c == code)
            factor[hit] = scale
            suffix |= hit
        after = number_end + suffix
        sep = byte(after)
        sized &= (after < ends) & ((sep == TAB) | (sep == SPACE))
        path_start = np.where(sep == TAB, after + 1, _first_at_or_after(not_space, after, ends))
        self.sized = sized
        self.path_start = np.where(sized, path_start, starts)
        # The in-memory reader's "suffixed": the first byte that is no blank, digit or '.'
        # is neither a tab nor a blank (du -h's 1.5K).
        plain = digit | (buffer == SPACE) | (buffer == DOT)
        other = _first_at_or_after(np.flatnonzero(~plain), starts, ends)
        self.suffixed = (other < ends) & (byte(other) != TAB)
        self.values = self._values(buffer, a, integer_end, fraction, f_end, sized) * factor

    @staticmethod
    def _values(buffer, a, integer_end, fraction, f_end, sized):
        values = np.zeros(len(a))
        digits = integer_end - a
        simple = sized & ~fraction & (digits <= 15)
        if simple.any():
            idx = np.flatnonzero(simple)
            positions, owner = ragged_positions(a[idx], digits[idx])
            place = (integer_end[idx][owner] - 1 - positions).astype(np.int64)
            weights = 10.0 ** place
            contributions = (buffer[positions].astype(np.float64) - 48.0) * weights
            values[idx] = np.bincount(owner, weights=contributions, minlength=len(idx))
        # Fractions and long integers as the C library reads them (correctly rounded).
        for i in np.flatnonzero(sized & ~simple):
            end = f_end[i] if fraction[i] else integer_end[i]
            values[i] = float(bytes(buffer[a[i]:end]))
        return values


def unquote_git(text):
    """A path as git ls-files quotes an unusual one ("a\\tb", "na\\303\\257ve"):
    its bytes, or None when text is not quoted so."""
    if len(text) < 2 or text[0] != QUOTE or text[-1] != QUOTE:
        return None
    out = bytearray()
    i, n = 1, len(text) - 1
    escapes = {ord("a"): 7, ord("b"): 8, ord("t"): 9, ord("n"): 10, ord("v"): 11,
               ord("f"): 12, ord("r"): 13, QUOTE: QUOTE, ord("\\"): ord("\\")}
    while i < n:
        c = text[i]
        if c != ord("\\"):
            out.append(c)
            i += 1
            continue
        if i + 2 > n:
            return None
        e = text[i + 1]
        if 48 <= e <= 55:
            value, j = 0, i + 1
            while j - i - 1 < 3 and j < n and 48 <= text[j] <= 55:
                value = value * 8 + text[j] - 48
                j += 1
            out.append(value & 0xFF)
            i = j
            continue
        if e not in escapes:
            return None
        out.append(escapes[e])
        i += 2
    return bytes(out)


class Components:
    """The names of each path: (line index, depth, start, length) per name, in
    line order and depth order, from one buffer."""

    def __init__(self, buffer, path_starts, path_ends, lines):
        slashes = np.flatnonzero(buffer == SLASH)
        lo = np.searchsorted(slashes, path_starts)
        hi = np.searchsorted(slashes, path_ends)
        counts = hi - lo
        inner, owner = ragged_positions(lo, counts)
        inner = slashes[inner]
        # Cuts per path: its start - 1, its slashes, its end.
        cut_line = np.concatenate([np.arange(len(lines)), owner, np.arange(len(lines))])
        cut_at = np.concatenate([path_starts - 1, inner, path_ends])
        order = np.lexsort((cut_at, cut_line))
        cut_line, cut_at = cut_line[order], cut_at[order]
        same = cut_line[1:] == cut_line[:-1]
        seg_line = cut_line[:-1][same]
        seg_start = cut_at[:-1][same] + 1
        seg_end = cut_at[1:][same]
        seg_len = seg_end - seg_start
        dot = (seg_len == 1) & (buffer[np.minimum(seg_start, len(buffer) - 1)] == DOT)
        keep = (seg_len > 0) & ~dot
        seg_line, seg_start, seg_len = seg_line[keep], seg_start[keep], seg_len[keep]
        # A leading "/" is a name of its own, "/", first.
        lead = (path_ends > path_starts) & (buffer[np.minimum(path_starts, len(buffer) - 1)] == SLASH)
        lead_line = np.flatnonzero(lead)
        all_line = np.concatenate([lead_line, seg_line])
        all_start = np.concatenate([path_starts[lead_line], seg_start])
        all_len = np.concatenate([np.ones(len(lead_line), dtype=np.int64), seg_len])
        first = np.concatenate([np.ones(len(lead_line), dtype=bool), np.zeros(len(seg_line), dtype=bool)])
        order = np.lexsort((~first, all_line))
        self.line = all_line[order]
        self.start = all_start[order]
        self.length = all_len[order]
        counts = np.bincount(self.line, minlength=len(lines)) if len(self.line) else np.zeros(len(lines), dtype=np.int64)
        self.count = counts
        before = np.cumsum(counts) - counts
        self.depth = np.arange(len(self.line), dtype=np.int64) - before[self.line] + 1
        self.lines = lines


class Partition:
    """What one partition gives the job."""

    def __init__(self):
        self.nodes = None  # table of the nodes it touches
        self.lines = 0
        self.bad = []  # (line, reason) of the first bad lines
        self.bad_count = 0
        self.duplicates = []  # (line, first line) of lines listing a path listed before
        self.duplicate_count = 0
        self.all_sized = True
        self.any_line = False
        self.suffixed = False
        self.extras = b""  # decoded names (git's quoting)
        self.sized_order = None  # (first size, last size, never grows, never shrinks)
        self.bytes = 0


KEPT_REPORTS = 20


def read_partition(file_index, path, sized, seeds):
    """Reads a path-list file. sized: True or False to read sizes or not, None
    to read them when every line of this file has one."""
    buffer = np.fromfile(path, dtype=np.uint8)
    result = Partition()
    result.bytes = len(buffer)
    base = 3 if len(buffer) >= 3 and bytes(buffer[:3]) == b"\xef\xbb\xbf" else 0
    starts, ends, numbers = split_lines(buffer, base)
    result.lines = int(numbers[-1]) if len(numbers) else 0
    nonempty = ends > starts
    starts, ends, numbers = starts[nonempty], ends[nonempty], numbers[nonempty]
    # A NUL byte: a bad line.
    nul = np.flatnonzero(buffer == 0)
    bad = np.zeros(len(starts), dtype=bool)
    if len(nul) and len(starts):
        at = np.searchsorted(starts, nul, side="right") - 1
        inside = (at >= 0) & (nul < ends[np.maximum(at, 0)])
        bad[np.unique(at[inside])] = True
    for i in np.flatnonzero(bad)[:KEPT_REPORTS]:
        result.bad.append((int(numbers[i]), "a NUL byte; expected a path"))
    result.bad_count = int(bad.sum())
    good = ~bad
    starts, ends, numbers = starts[good], ends[good], numbers[good]
    result.any_line = len(starts) > 0
    parsed = SizedLines(buffer, starts, ends) if len(buffer) else None
    # Vacuously sized without lines: the job decides over the partitions that have some.
    result.all_sized = parsed is None or bool(parsed.sized.all())
    result.suffixed = parsed is not None and bool(parsed.suffixed.any())
    use_sizes = (result.all_sized if sized is None else sized) and parsed is not None
    if use_sizes and not result.all_sized:
        use_sizes = False  # asked for sizes a line lacks: read as the job will decide again
    result.read_sized = bool(use_sizes)
    path_starts = parsed.path_start if use_sizes else starts
    sizes = parsed.values if use_sizes else np.zeros(len(starts))
    lines = line_key(file_index, numbers)
    # git's quoted names: decoded into the partition's own texts.
    quoted = (ends - path_starts >= 2) & (buffer[np.minimum(path_starts, max(len(buffer) - 1, 0))] == QUOTE) \
        & (buffer[np.maximum(ends - 1, 0)] == QUOTE) if len(starts) else np.zeros(0, dtype=bool)
    extras = bytearray()
    extra_rows, extra_starts, extra_ends = [], [], []
    for i in np.flatnonzero(quoted):
        decoded = unquote_git(bytes(buffer[path_starts[i]:ends[i]]))
        if decoded is None:
            continue
        quoted_at = len(extras)
        extras += decoded
        extra_rows.append(i)
        extra_starts.append(quoted_at)
        extra_ends.append(len(extras))
    plain = np.ones(len(starts), dtype=bool)
    plain[extra_rows] = False
    result.extras = bytes(extras)
    pieces = [_top(lines, seeds),
              _nodes(buffer, path_starts[plain], ends[plain], lines[plain], sizes[plain],
                     np.uint32(file_index), seeds, result)]
    if extra_rows:
        rows = np.asarray(extra_rows, dtype=np.int64)
        extra_buffer = np.frombuffer(result.extras, dtype=np.uint8)
        pieces.append(_nodes(extra_buffer, np.asarray(extra_starts), np.asarray(extra_ends),
                             lines[rows], sizes[rows], np.uint32(file_index) | EXTRA_SOURCE_BIT,
                             seeds, result))
    nodes = merge_nodes(concat(pieces), result)
    result.nodes = nodes
    if use_sizes:
        result.sized_order = _sized_order(nodes)
    return result


def _sized_order(nodes):
    listed = nodes["listed"] > 0
    if not listed.any():
        return None
    order = np.argsort(nodes["listed"][listed], kind="stable")
    values = nodes["size"][listed][order]
    steps = np.diff(values)
    return (float(values[0]), float(values[-1]), bool((steps <= 0).all()), bool((steps >= 0).all()))


def node_table(n):
    return {
        "k1": np.zeros(n, np.uint64), "k2": np.zeros(n, np.uint64),
        "p1": np.zeros(n, np.uint64), "p2": np.zeros(n, np.uint64),
        "depth": np.zeros(n, np.int64),
        "src": np.zeros(n, np.uint32), "off": np.zeros(n, np.int64), "len": np.zeros(n, np.int64),
        "h64": np.zeros(n, np.uint64), "hp": np.zeros(n, np.uint64),
        "first": np.zeros(n, np.uint64), "listed": np.zeros(n, np.uint64),
        "size": np.zeros(n, np.float64),
    }


def _top(lines, seeds):
    """The top, above every path: the root when no name is common to all."""
    t = node_table(1)
    t["k1"][:], t["k2"][:] = seeds.top_key()
    t["p1"][:], t["p2"][:] = seeds.top_key()
    t["first"][:] = lines[0] if len(lines) else np.uint64(0xFFFFFFFFFFFFFFFF)
    return t


def _nodes(buffer, path_starts, path_ends, lines, sizes, source, seeds, result):
    """One record per (line, prefix); merged per key afterwards."""
    names = Components(buffer, path_starts, path_ends, np.arange(len(lines)))
    h64, hp = hashing.text_hashes(buffer, names.start, names.length, seeds)
    top1, top2 = seeds.top_key()
    counts = names.count
    tables = []
    # The lines without a name list the top itself ("." or "").
    bare = np.flatnonzero(counts == 0)
    if len(bare):
        t = node_table(len(bare))
        t["k1"][:], t["k2"][:] = top1, top2
        t["p1"][:], t["p2"][:] = top1, top2
        t["first"] = lines[bare]
        t["listed"] = lines[bare]
        t["size"] = sizes[bare]
        t["src"][:] = source
        tables.append(t)
    k1 = np.full(len(lines), top1, dtype=np.uint64)
    k2 = np.full(len(lines), top2, dtype=np.uint64)
    row_of = np.cumsum(counts) - counts  # each line's first name
    depth = 1
    active = np.flatnonzero(counts >= 1)
    while len(active):
        at = row_of[active] + depth - 1
        n1, n2 = hashing.chain((k1[active], k2[active]), (h64[at], hp[at]), seeds)
        t = node_table(len(active))
        t["k1"], t["k2"] = n1, n2
        t["p1"], t["p2"] = k1[active], k2[active]
        t["depth"][:] = depth
        t["src"][:] = source
        t["off"] = names.start[at]
        t["len"] = names.length[at]
        t["h64"], t["hp"] = h64[at], hp[at]
        t["first"] = lines[active]
        full = counts[active] == depth
        t["listed"] = np.where(full, lines[active], np.uint64(0))
        t["size"] = np.where(full, sizes[active], 0.0)
        tables.append(merge_nodes(t, result))
        k1[active], k2[active] = n1, n2
        depth += 1
        active = active[counts[active] >= depth]
    return concat(tables, node_table(0))


def merge_nodes(t, result, report=None):
    """One record per key: the first line through it, its first listing (later
    ones are duplicates, reported on result or through report), and checks that
    one key means one name under one parent."""
    n = len(t["k1"])
    if n == 0:
        return t
    # By key, then listed records first by their line, then the rest.
    listed_key = np.where(t["listed"] > 0, t["listed"], np.uint64(0xFFFFFFFFFFFFFFFF))
    order = np.lexsort((listed_key, t["k2"], t["k1"]))
    s = take(t, order)
    starts, runs = group_starts([s["k1"], s["k2"]])
    heads = take(s, starts)
    for column in ("depth", "p1", "p2", "len", "h64", "hp"):
        if (s[column] != heads[column][runs]).any():
            raise CollisionError("two different paths have the same key")
    heads["first"] = np.minimum.reduceat(s["first"], starts)
    # The head is the first listing (when any); a further listing is a duplicate.
    rank = np.arange(n) - starts[runs]
    again = (rank > 0) & (s["listed"] > 0)
    if again.any():
        rows = np.flatnonzero(again)
        firsts = heads["listed"][runs[rows]]
        pairs = list(zip(s["listed"][rows].tolist(), firsts.tolist()))
        if report is not None:
            report(pairs)
        elif result is not None:
            result.duplicate_count += len(pairs)
            room = KEPT_REPORTS - len(result.duplicates)
            result.duplicates.extend(pairs[:max(room, 0)])
    return heads


class CollisionError(RuntimeError):
    pass
