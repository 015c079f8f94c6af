"""The job's input: files and folders of files, their order and their format."""

import os
import re

PATH_EXTENSIONS = {".txt", ".paths", ".lst"}
CSV_EXTENSIONS = {".csv"}
TSV_EXTENSIONS = {".tsv", ".tab"}
FORMATS = ("paths", "csv", "tsv")


class InputError(Exception):
    pass


def natural_key(name):
    """part-2 before part-10: digit runs compare by value."""
    return [(0, int(piece), "") if piece.isdigit() else (1, 0, piece)
            for piece in re.split(r"(\d+)", name)]


def list_files(inputs):
    """The files of the inputs in order: each file as given, each folder's
    regular files (not those starting with '.') in natural name order."""
    files = []
    for given in inputs:
        if os.path.isdir(given):
            names = sorted((n for n in os.listdir(given) if not n.startswith(".")), key=natural_key)
            found = [os.path.join(given, n) for n in names
                     if os.path.isfile(os.path.join(given, n))]
            if not found:
                raise InputError(f"{given}: a folder without files")
            files.extend(found)
        elif os.path.isfile(given):
            files.append(given)
        elif os.path.exists(given):
            raise InputError(f"{given}: not a regular file or a folder")
        else:
            raise InputError(f"{given}: no such file or folder")
    if not files:
        raise InputError("no input given")
    return [os.path.abspath(f) for f in files]


def _extension(path):
    base = os.path.basename(path)
    return os.path.splitext(base)[1].lower()


def _names_a_table(line):
    for delimiter in (",", "\t", ";"):
        names = [re.sub(r"[_\-\s]", "", field.strip('"')).lower()
                 for field in line.split(delimiter)]
        if any(n in ("id", "nodeid", "node", "key") for n in names) and \
                any(n in ("parent", "parentid", "pid", "parentnode") for n in names):
            return "tsv" if delimiter == "\t" else "csv"
    return None


def sniff(path):
    """The format of one file: by its extension, else by its first line (a
    header naming an id and a parent column is a table, anything else a path list)."""
    ext = _extension(path)
    if ext in CSV_EXTENSIONS:
        return "csv"
    if ext in TSV_EXTENSIONS:
        return "tsv"
    if ext in PATH_EXTENSIONS:
        return "paths"
    with open(path, "rb") as f:
        head = f.read(65536)
    if head.startswith(b"\xef\xbb\xbf"):
        head = head[3:]
    first = head.split(b"\n", 1)[0].split(b"\r", 1)[0].decode("utf-8", "replace")
    return _names_a_table(first) or "paths"


def choose_format(files, requested=None):
    """The one format of all the files (requested wins); files of several formats are refused."""
    if requested:
        if requested not in FORMATS:
            raise InputError(f"unknown format \"{requested}\"; expected {', '.join(FORMATS)}")
        return requested
    formats = {}
    for f in files:
        formats.setdefault(sniff(f), f)
    if len(formats) > 1:
        listed = ", ".join(f"{name} ({os.path.basename(example)})" for name, example in formats.items())
        raise InputError(f"the inputs mix formats: {listed}; give --format")
    return next(iter(formats))


def list_name(inputs):
    """What a path list's root is named when no name is common to all paths:
    the first input's name (a file's without its extension)."""
    first = os.path.normpath(inputs[0])
    base = os.path.basename(first)
    if os.path.isdir(first):
        return base or first
    stem, ext = os.path.splitext(base)
    if ext.lower() == ".zst":
        stem = os.path.splitext(stem)[0]
    return stem if stem else base
