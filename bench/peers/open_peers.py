"""Opening a saved workbook in the peers and holding it: the time to load the file (the peer
already running, as a user's office is once its window is up) and the peer's peak RSS with the
workbook open, start-up included. The first formula cell (E1, =A1*2 over A1 = 0) and the last
row's first cell are checked.

usage: /usr/bin/python3 open_peers.py <libreoffice|gnumeric> <file> <cells>
"""

import os
import sys

from peer_common import log, now_ms

COLUMNS = 10


def peak_rss_mb(pids):
    """The largest VmHWM among the processes, in MB."""
    peak = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]) / 1024)
        except OSError:
            pass
    return peak


def group_pids(pgid):
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if int(fields[2]) == pgid:
                    pids.append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    return pids


def libreoffice(path, cells):
    import uno
    from com.sun.star.beans import PropertyValue

    from libreoffice import Office

    office = Office(False)
    try:
        hidden = PropertyValue()
        hidden.Name, hidden.Value = "Hidden", True
        start = now_ms()
        doc = office.desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                                  (hidden,))
        ms = now_ms() - start
        sheet = doc.Sheets.getByIndex(0)
        last_row = (cells - 1) // COLUMNS
        ok = (sheet.getCellByPosition(4, 0).getValue() == 0 and
              sheet.getCellByPosition(0, last_row).getValue() == last_row)
        return ms, peak_rss_mb(group_pids(office.process.pid)), ok, f"LibreOffice {office.version}"
    finally:
        office.close()


def gnumeric(path, cells):
    import gi
    gi.require_version("Gnm", "1.12")
    gi.require_version("GOffice", "0.10")
    from gi.repository import GOffice, Gnm

    Gnm.init()
    context = Gnm.CmdContextStderr.new()
    Gnm.plugins_init(context)
    io = GOffice.IOContext.new(context)
    start = now_ms()
    view = Gnm.WorkbookView.new_from_uri("file://" + path, None, io, None)
    ms = now_ms() - start
    sheet = Gnm.wb_view_get_workbook(view).sheet_by_index(0)
    last_row = (cells - 1) // COLUMNS
    ok = (sheet.cell_get_value(4, 0).get_as_string() == "0" and
          sheet.cell_get_value(0, last_row).get_as_string() == str(last_row))
    return ms, peak_rss_mb([os.getpid()]), ok, "Gnumeric 1.12"


def main():
    peer, path, cells = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3])
    ms, rss, ok, version = (libreoffice if peer == "libreoffice" else gnumeric)(path, cells)
    if not ok:
        log(f"{version}: the opened workbook does not hold the expected values")
        sys.exit(1)
    print(f"{version} open {os.path.basename(path)} ({cells} cells): {ms:.0f} ms, "
          f"peak RSS {rss:.0f} MB")


if __name__ == "__main__":
    main()
