"""NumPy format 1.0 files of one dimension, written and read without pickles.

The header is the one numpy.save writes ("{'descr': '<u8', 'fortran_order':
False, 'shape': (n,), }", padded with blanks to a multiple of 64 bytes with
the magic, ending in a line feed), so numpy.load reads them too; the reader
here accepts nothing else.
"""

import ast
import os

import numpy as np

MAGIC = b"\x93NUMPY\x01\x00"
ALIGN = 64
DESCRS = {"<i8": np.dtype("<i8"), "<u8": np.dtype("<u8"), "<u4": np.dtype("<u4"),
          "<f8": np.dtype("<f8"), "|u1": np.dtype("u1")}


class FormatError(Exception):
    pass


def header(descr, count):
    text = "{'descr': '%s', 'fortran_order': False, 'shape': (%d,), }" % (descr, count)
    total = len(MAGIC) + 2 + len(text) + 1
    padded = text + " " * ((ALIGN - total % ALIGN) % ALIGN) + "\n"
    return MAGIC + len(padded).to_bytes(2, "little") + padded.encode("ascii")


def write(path, values, descr):
    """Writes values (one dimension) as descr into path, flushed to disk."""
    array = np.ascontiguousarray(values, dtype=DESCRS[descr])
    if array.ndim != 1:
        raise ValueError(f"{path}: {array.ndim} dimensions; expected one")
    with open(path, "wb") as f:
        f.write(header(descr, len(array)))
        f.write(array.tobytes())
        f.flush()
        os.fsync(f.fileno())


def read_header(path, f):
    """The (descr, count, data offset) of an open file; FormatError when it is
    not a one-dimensional little-endian format 1.0 array."""
    head = f.read(10)
    if len(head) < 10 or head[:8] != MAGIC:
        raise FormatError(f"{path}: not a NumPy format 1.0 file")
    length = int.from_bytes(head[8:10], "little")
    text = f.read(length)
    if len(text) != length or (10 + length) % ALIGN != 0 or not text.endswith(b"\n"):
        raise FormatError(f"{path}: a header of {length} bytes; expected one ending the "
                          f"first multiple of {ALIGN} bytes with a line feed")
    try:
        fields = ast.literal_eval(text.decode("ascii").strip())
    except (ValueError, SyntaxError, UnicodeDecodeError):
        raise FormatError(f"{path}: a header that is no plain dict") from None
    if not isinstance(fields, dict) or set(fields) != {"descr", "fortran_order", "shape"}:
        raise FormatError(f"{path}: a header with other keys than descr, fortran_order, shape")
    if fields["fortran_order"] is not False:
        raise FormatError(f"{path}: Fortran order; expected C order")
    shape = fields["shape"]
    if not (isinstance(shape, tuple) and len(shape) == 1 and isinstance(shape[0], int)
            and not isinstance(shape[0], bool) and shape[0] >= 0):
        raise FormatError(f"{path}: shape {shape!r}; expected one dimension")
    return fields["descr"], shape[0], 10 + length


def read(path, descr, count=None):
    """The array in path, checked: exactly descr, count values when given,
    and a file of exactly that many bytes. Memory-mapped when not empty."""
    with open(path, "rb") as f:
        found, n, offset = read_header(path, f)
    if found != descr:
        raise FormatError(f"{path}: type {found!r}; expected {descr!r}")
    if count is not None and n != count:
        raise FormatError(f"{path}: {n} values; the manifest gives {count}")
    size = os.path.getsize(path)
    expected = offset + n * DESCRS[descr].itemsize
    if size != expected:
        raise FormatError(f"{path}: {size} bytes; expected {expected} for {n} values")
    if n == 0:
        return np.zeros(0, dtype=DESCRS[descr])
    return np.memmap(path, dtype=DESCRS[descr], mode="r", offset=offset, shape=(n,))
