"""Writing a chunk of a level into the store folder (see docs/store.md), on
the worker that computed it: the workers and the client share the folder."""

import os

import numpy as np

from . import labels as label_text
from . import npy


def write_chunk(chunk, folder, level, index, params):
    """Writes chunk K = index of level into folder/levels/<level>/; returns
    the chunk's label samples for the label index (first eight folded bytes)."""
    where = os.path.join(folder, "levels", str(level))
    os.makedirs(where, exist_ok=True)

    def put(name, values, descr):
        npy.write(os.path.join(where, f"{name}.{index}.npy"), values, descr)

    put("parent", chunk["parent"], "<i8")
    put("firstChild", chunk["firstChild"], "<i8")
    put("children", chunk["children"], "<u4")
    put("descendants", chunk["descendants"], "<u8")
    put("height", chunk["height"], "<u4")
    put("x", chunk["left"] + chunk["span"] / 2, "<f8")
    put("width", chunk["span"], "<f8")
    sources = label_text.Sources(params["files"], params["extras"])
    arena, offsets = label_text.gather_texts(sources, chunk["src"], chunk["off"], chunk["len"])
    if level == 0 and len(chunk["pos"]) and params["rootLabel"] is not None:
        arena, offsets = with_first(arena, offsets, params["rootLabel"])
    put("labelOffsets", offsets, "<u8")
    put("labels", arena, "|u1")
    for attribute in params["attributes"]:
        name = attribute["name"]
        if attribute["type"] == "number":
            put("attr." + name, chunk[attribute["column"]], "<f8")
        else:
            text_arena, text_offsets = label_text.gather_texts(
                sources, chunk["tsrc:" + name], chunk["toff:" + name], chunk["tlen:" + name])
            put("attr." + name + ".offsets", text_offsets, "<u8")
            put("attr." + name + ".bytes", text_arena, "|u1")
    return label_text.sample_words(arena, offsets)


def with_first(arena, offsets, text):
    """The labels with the first one replaced by text (a path list's root
    is named by the chain of names above it)."""
    head = np.frombuffer(text.encode("utf-8"), dtype=np.uint8)
    rest = arena[int(offsets[1]):]
    shifted = offsets.astype(np.int64) - int(offsets[1]) + len(head)
    shifted[0] = 0
    return np.concatenate([head, rest]), shifted.astype(np.uint64)


def index_keys(folder, level, index, first_id, splitters, count):
    """A written chunk's labels, folded, cut into the label index's ranges."""
    where = os.path.join(folder, "levels", str(level))
    offsets = np.asarray(npy.read(os.path.join(where, f"labelOffsets.{index}.npy"), "<u8"))
    arena = np.asarray(npy.read(os.path.join(where, f"labels.{index}.npy"), "|u1"))
    return label_text.find_keys(arena, offsets, first_id, splitters)


def write_index_range(folder, index, *pieces):
    ids = label_text.sort_labels(*pieces)
    npy.write(os.path.join(folder, "labelIndex", f"ids.{index}.npy"), ids, "<u8")
    return len(ids)
