"""Recalculation workloads in the GNOME spreadsheet, in this process through its GObject
introspection: each sheet is built cell by cell with recalculation off, then `recalc_all` alone
is timed and every cell is checked. One workload per process: a recalculation past its limit
ends the process (SIGALRM), which the caller reports.

usage: /usr/bin/python3 gnumeric.py <folder> <workload> <recalculation limit, s>
"""

import os
import signal
import sys

import gi

gi.require_version("Gnm", "1.12")
from gi.repository import Gnm  # noqa: E402

from peer_common import Check, log, now_ms, read_sheet, report  # noqa: E402

VERSION = "1.12"


def peer_value(value):
    if value is None:
        return ("empty",)
    kind = value.type_of()
    if kind == Gnm.ValueType.FLOAT:
        return ("n", float(value.get_as_string()))
    if kind == Gnm.ValueType.BOOLEAN:
        return ("b", value.get_as_bool())
    if kind == Gnm.ValueType.STRING:
        return ("s", value.get_as_string())
    if kind == Gnm.ValueType.ERROR:
        return ("e", value.get_as_string())
    return ("empty",)


def run(folder, name, limit):
    Gnm.init()
    Gnm.plugins_init(Gnm.CmdContextStderr.new())  # the function libraries
    cells = read_sheet(os.path.join(folder, f"{name}.tsv"))
    workbook = Gnm.Workbook.new()
    sheet = Gnm.Sheet.new(workbook, "Sheet1", 16384, 1048576)
    workbook.sheet_attach(sheet)
    workbook.set_recalcmode(False)
    for col, row, raw, _, _ in cells:
        sheet.cell_set_text(col, row, raw)
    # The recalculation cannot be interrupted from Python: past the limit the alarm ends the
    # process, and the caller reports the limit.
    signal.signal(signal.SIGALRM, signal.SIG_DFL)
    signal.alarm(limit)
    start = now_ms()
    workbook.recalc_all()
    ms = now_ms() - start
    signal.alarm(0)
    check = Check()
    for cell in cells:
        check.add(cell, peer_value(sheet.cell_get_value(cell[0], cell[1])))
    report("Gnumeric", name, ms, check, version=VERSION)


if __name__ == "__main__":
    log(f"Gnumeric {VERSION}: {sys.argv[2]}")
    run(sys.argv[1], sys.argv[2], int(sys.argv[3]))
