"""What the in-process peer drivers share: reading the sheets that peer_sheets wrote (each cell
with the value this engine computed), checking a peer's values against them cell by cell, and
printing one JSON line per workload for the table."""

import json
import math
import sys
import threading
import time


def read_sheet(path):
    """[(col, row, raw, kind, value)] in row-major order; kind is n, s, b or e."""
    cells = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            col, row, raw, kind, value = line.rstrip("\n").split("\t", 4)
            cells.append((int(col), int(row), raw, kind, value))
    return cells


def bounds(cells):
    return (max(c[0] for c in cells) + 1, max(c[1] for c in cells) + 1)


def dense_rows(cells, convert=lambda raw: raw):
    """The sheet as rows of texts over its bounding box, "" where no cell is stored."""
    width, height = bounds(cells)
    rows = [[""] * width for _ in range(height)]
    for col, row, raw, _, _ in cells:
        rows[row][col] = convert(raw)
    return rows


# Formulas whose range holds the formula itself: what each program makes of such a cycle is its
# own (an error, 0, or a count of the other cells), so a difference there counts apart.
SELF_READING = {"=SUM($D$1:$D$1048576)", "=SUM(A1:XFD1048576)", "=COUNT(A1:XFD1048576)"}


class Check:
    """Compares a peer's values with ours. Numbers agree to 1e-9 relative (peers sum in other
    orders), texts exactly, booleans as 1 or 0, any error with any error. A cell in a cycle
    counts apart when the peer's answer differs."""

    def __init__(self):
        self.cells = 0
        self.differ = 0
        self.cycle_values = 0
        self.example = None

    def add(self, cell, peer):
        col, row, raw, kind, value = cell
        self.cells += 1
        if agrees(kind, value, peer):
            return
        if (kind == "e" and value == "#CYCLE!") or raw in SELF_READING:
            self.cycle_values += 1
            return
        self.differ += 1
        if self.example is None:
            self.example = f"{column_name(col)}{row + 1} {raw!r}: ours {value!r}, peer {peer!r}"


def agrees(kind, value, peer):
    """`peer` is ("n", float), ("s", str), ("b", bool), ("e", str) or ("empty",)."""
    if kind == "e":
        return peer[0] == "e"
    if kind == "s":
        return peer[0] == "s" and peer[1] == value
    if kind == "b":
        expected = value == "1"
        return peer[0] in ("n", "b") and float(peer[1]) == float(expected)
    if peer[0] != "n":
        return peer[0] == "b" and float(peer[1]) == float(value)
    x, y = float(value), float(peer[1])
    return math.isclose(x, y, rel_tol=1e-9, abs_tol=1e-12)


def column_name(col):
    name = ""
    col += 1
    while col:
        col, rest = divmod(col - 1, 26)
        name = chr(65 + rest) + name
    return name


def report(peer, workload, ms=None, check=None, note=None, **extra):
    line = {"peer": peer, "workload": workload, "ms": ms}
    if check is not None:
        line.update(cells=check.cells, differ=check.differ, cycle_values=check.cycle_values,
                    example=check.example)
    if note:
        line["note"] = note
    line.update(extra)
    print(json.dumps(line), flush=True)


class Watchdog:
    """Calls `on_expiry` once if the guarded block outlives `seconds`."""

    def __init__(self, seconds, on_expiry):
        self.seconds = seconds
        self.on_expiry = on_expiry
        self.expired = False

    def __enter__(self):
        def fire():
            self.expired = True
            self.on_expiry()

        self.timer = threading.Timer(self.seconds, fire)
        self.timer.daemon = True
        self.timer.start()
        return self

    def __exit__(self, *exc):
        self.timer.cancel()
        return False


def now_ms():
    return time.perf_counter() * 1000.0


def log(message):
    print(message, file=sys.stderr, flush=True)
