"""A plain Python model of what the job computes (dicts and lists, one node
at a time), written from the viewer's reading of the formats and its
weighted icicle, for the tests to compare the store with."""

import math
import re


class Node:
    def __init__(self, label, parent):
        self.label = label
        self.parent = parent
        self.children = []
        self.listed = 0  # global line order; 0: not listed
        self.own = 0.0
        self.values = {}


def lines_of(files):
    """(global order, file, line, text) of every non-empty line, as the viewer splits them."""
    out = []
    order = 0
    for fi, path in enumerate(files):
        with open(path, "rb") as f:
            data = f.read()
        if data.startswith(b"\xef\xbb\xbf"):
            data = data[3:]
        at, line = 0, 0
        while at < len(data):
            ends = [e for e in (data.find(b"\r", at), data.find(b"\n", at)) if e >= 0]
            end = min(ends) if ends else len(data)
            line += 1
            text = data[at:end]
            at = end + 2 if data[end:end + 2] == b"\r\n" else end + 1
            if text:
                order += 1
                out.append((order, fi, line, text))
    return out


def parse_sized(text):
    """(sized, size, path) as the viewer's path line reader."""
    i = 0
    while i < len(text) and text[i] == 32:
        i += 1
    start = i
    while i < len(text) and 48 <= text[i] <= 57:
        i += 1
    if i == start:
        return False, 0.0, text
    if i < len(text) and text[i] == 46:
        i += 1
        f = i
        while i < len(text) and 48 <= text[i] <= 57:
            i += 1
        if i == f:
            return False, 0.0, text
    value = float(text[start:i])
    factors = {75: 1024.0, 77: 1024.0 ** 2, 71: 1024.0 ** 3, 84: 1024.0 ** 4}
    if i < len(text) and text[i] in factors:
        value *= factors[text[i]]
        i += 1
    if i >= len(text) or text[i] not in (9, 32):
        return False, 0.0, text
    if text[i] == 9:
        i += 1
    else:
        while i < len(text) and text[i] == 32:
            i += 1
    return True, value, text[i:]


def path_tree(files, list_name):
    """The viewer's tree of the concatenated lists: (root, nodes in creation
    order, sized, bad lines (file, line))."""
    lines = lines_of(files)
    bad = [(fi, ln) for _, fi, ln, t in lines if b"\0" in t]
    lines = [l for l in lines if b"\0" not in l[3]]
    sized = bool(lines) and all(parse_sized(t)[0] for _, _, _, t in lines)
    top = Node(b"", None)
    made = [top]
    index = {}
    duplicates = []
    for order, fi, ln, text in lines:
        size, path = 0.0, text
        if sized:
            _, size, path = parse_sized(text)
        if len(path) >= 2 and path[:1] == b'"' and path[-1:] == b'"':
            path = unquote(path) or path
        at = top
        names = ([b"/"] if path.startswith(b"/") else []) + [n for n in path.split(b"/") if n and n != b"."]
        for name in names:
            key = (id(at), name)
            if key not in index:
                node = Node(name, at)
                at.children.append(node)
                made.append(node)
                index[key] = node
            at = index[key]
        if at.listed:
            duplicates.append((fi, ln))
            continue
        at.listed = order
        at.own = size
    root, label = top, b""
    while not root.listed and len(root.children) == 1:
        root = root.children[0]
        label += root.label if not label or label.endswith(b"/") else b"/" + root.label
    root.label = label if root is not top else list_name.encode()
    root.parent = None
    if sized:
        add_sizes(root)
    return root, sized, bad, duplicates


def unquote(text):
    out = bytearray()
    i = 1
    escapes = {b"a": 7, b"b": 8, b"t": 9, b"n": 10, b"v": 11, b"f": 12, b"r": 13, b'"': 34, b"\\": 92}
    while i < len(text) - 1:
        c = text[i:i + 1]
        if c != b"\\":
            out += c
            i += 1
            continue
        e = text[i + 1:i + 2]
        if e.isdigit() and e < b"8":
            j, v = i + 1, 0
            while j < len(text) - 1 and j - i - 1 < 3 and text[j:j + 1].isdigit() and text[j:j + 1] < b"8":
                v = v * 8 + int(text[j:j + 1])
                j += 1
            out.append(v & 255)
            i = j
        elif e in escapes:
            out.append(escapes[e])
            i += 2
        else:
            return None
    return bytes(out)


def preorder(root):
    out, stack = [], [root]
    while stack:
        n = stack.pop()
        out.append(n)
        stack.extend(reversed(n.children))
    return out


def add_sizes(root):
    """du's figures when the list is du's, else find's sums (as the viewer decides)."""
    nodes = preorder(root)
    below, total, last = {}, {}, {}
    nested, holds, more, post = False, True, True, True
    for n in reversed(nodes):
        kids = n.children
        below[n] = sum(k.own if k.listed else below[k] for k in kids)
        total[n] = n.own + sum(total[k] for k in kids)
        last[n] = max([max(last[k], k.listed) for k in kids] or [0])
        if n.listed and last[n]:
            nested = True
            holds = holds and n.own >= below[n]
            more = more and n.own > below[n]
            post = post and n.listed > last[n]
    listed = sorted((n.listed, n.own) for n in nodes if n.listed)
    steps = [b[1] - a[1] for a, b in zip(listed, listed[1:])]
    by_size = all(s <= 0 for s in steps) or all(s >= 0 for s in steps)
    du = nested and holds and (post or (more and by_size))
    for n in nodes:
        value = (n.own if n.listed else below[n]) if du else total[n]
        n.values["size"] = value if value != 0 else math.nan


def table_tree(files, delimiter):
    """The tree of a table read by Python's own csv module, rows the viewer
    would refuse left out: (root, attribute names, bad (file, line) lines)."""
    import csv
    import io

    rows, bad, header_names = [], [], []
    for fi, path in enumerate(files):
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        reader = csv.reader(io.StringIO(text), delimiter=delimiter)
        header = next(reader)
        norm = [h.replace("_", "").replace("-", "").replace(" ", "").lower() for h in header]
        idc = next(norm.index(n) for n in ("id", "nodeid", "node", "key") if n in norm)
        pc = next(norm.index(n) for n in ("parent", "parentid", "pid", "parentnode") if n in norm)
        lc = next((norm.index(n) for n in ("name", "label", "title") if n in norm), -1)
        attrs = [i for i in range(len(header)) if i not in (idc, pc, lc)]
        for i in attrs:
            if header[i].strip() not in header_names:
                header_names.append(header[i].strip())
        for fields in reader:
            line = reader.line_num - sum(f.count("\n") for f in fields)
            if not fields:
                continue
            if len(fields) != len(header) or not fields[idc]:
                bad.append((fi, line))
                continue
            rows.append((fi, line, fields[idc], fields[pc], fields[lc] if lc >= 0 else fields[idc],
                         {header[i].strip(): fields[i] for i in attrs}))
    nodes, first_row = {}, {}
    kept = []
    for r in rows:
        key = canonical(r[2])
        if key in nodes:
            bad.append((r[0], r[1]))
            continue
        node = Node(r[4].encode(), None)
        node.line = (r[0], r[1])
        node.cells = r[5]
        nodes[key] = node
        kept.append((node, canonical(r[3])))
    roots = []
    for node, parent in kept:
        if parent == "":
            roots.append(node)
        elif parent in nodes:
            node.parent = nodes[parent]
            node.parent.children.append(node)
    root = roots[0]
    reached = set(id(n) for n in preorder(root))
    bad += [n.line for n, _ in kept if id(n) not in reached]
    numbers = {}
    for name in header_names:
        cells = [n.cells.get(name, "") for n, _ in kept]
        numbers[name] = all(number(c) is not None for c in cells if c.strip(" \t"))
    for n, _ in kept:
        for name in header_names:
            cell = n.cells.get(name, "")
            n.values[name] = (number(cell) if number(cell) is not None else math.nan) if numbers[name] \
                else cell.encode()
    return root, numbers, sorted(bad)


JSON_NUMBER = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?\Z")


def canonical(text):
    """An id as the viewer compares ids: a number by its value."""
    m = JSON_NUMBER.match(text)
    if not m:
        return text
    if m.group(2) is None and m.group(3) is None:
        return "0" if text == "-0" else text
    value = float(text)
    return "%.0f" % value if value == int(value) else repr(value)


def number(cell):
    s = cell.strip(" \t")
    if not s:
        return None
    try:
        v = float(s)
    except ValueError:
        return None
    if s.lower().lstrip("+-").startswith(("inf", "nan")) or "_" in s or not math.isfinite(v):
        return None
    return v


def figures(root, weight=None, summed=False):
    """Per node: descendants, height, the weight's subtree value, and the
    weighted icicle's left and width (root span 0 .. 1000)."""
    nodes = preorder(root)
    desc, height, total = {}, {}, {}
    for n in reversed(nodes):
        desc[n] = sum(desc[k] + 1 for k in n.children)
        height[n] = max([height[k] + 1 for k in n.children] or [0])
        if weight and summed:
            own = n.values.get(weight, math.nan)
            total[n] = (own if math.isfinite(own) else 0.0) + sum(total[k] for k in n.children)
    w = {}

    def weigh(counted):
        for n in reversed(nodes):
            below = sum(w[k] for k in n.children)
            if counted:
                w[n] = below + 1.0
                continue
            v = total[n] if summed else n.values.get(weight, math.nan)
            if math.isnan(v):
                w[n] = below
            else:
                w[n] = v if math.isfinite(v) and v > 0 else 0.0

    counted = weight is None
    weigh(counted)
    if not counted and w[root] <= 0:
        counted = True
        weigh(True)
    left, span = {root: 0.0}, {root: 1000.0}
    for n in nodes:
        if not n.children:
            continue
        kids = sum(w[k] for k in n.children)
        share = kids if counted else max(w[n], kids)
        x = left[n]
        for k in n.children:
            width = span[n] * (w[k] / share) if kids > 0 else span[n] / len(n.children)
            left[k], span[k] = x, width
            x += width
    return {n: {"descendants": desc[n], "height": height[n], "total": total.get(n),
                "x": left[n] + span[n] / 2, "width": span[n]} for n in nodes}


def levels(root):
    """The nodes level by level in layout order."""
    out, level = [], [root]
    while level:
        out.append(level)
        level = [k for n in level for k in n.children]
    return out
