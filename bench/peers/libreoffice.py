"""Recalculation workloads in the office suite's spreadsheet, driven over UNO from the
distribution's Python: an office started headless with a temporary profile loads each sheet
from a CSV file (which computes it once), automatic calculation is turned off, then
`calculateAll` alone is timed and every cell is checked.

usage: /usr/bin/python3 libreoffice.py <folder> <threaded: 0|1> <timeout s> <workload>...
"""

import csv
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import uno  # noqa: F401  (sets up the com.sun.star imports)
from com.sun.star.beans import PropertyValue

from peer_common import Check, Watchdog, bounds, dense_rows, log, now_ms, read_sheet, report

FORMULA_ERROR = 4  # com.sun.star.sheet.FormulaResult.ERROR
CHUNK_ROWS = 50000
# Comma, double quotes, UTF-8, from line 1, no column types, English (US) numbers, quoted
# fields parsed too, no special numbers; the 13th token evaluates formulas.
CSV_OPTIONS = "44,34,76,1,,1033,false,false,false,false,false,false,true"

SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
 xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Calculation"><prop
 oor:name="UseThreadedCalculationForFormulaGroups" oor:op="fuse"><value>{threaded}</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseOpenCL"
 oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupFirstStartWizard"
 oor:op="fuse"><value>false</value></prop></item>
</oor:items>
"""


class Office:
    def __init__(self, threaded):
        self.profile = tempfile.mkdtemp(prefix="quillo-peer-office-")
        os.makedirs(os.path.join(self.profile, "user"))
        with open(os.path.join(self.profile, "user", "registrymodifications.xcu"), "w") as f:
            f.write(SETTINGS.format(threaded="true" if threaded else "false"))
        self.pipe = f"quillo_peer_{os.getpid()}_{time.monotonic_ns()}"
        self.process = subprocess.Popen(
            ["soffice", f"-env:UserInstallation=file://{self.profile}", "--headless",
             "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
             f"--accept=pipe,name={self.pipe};urp;"],
            start_new_session=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(600):
            try:
                ctx = resolver.resolve(f"uno:pipe,name={self.pipe};urp;StarOffice.ComponentContext")
                break
            except Exception:
                time.sleep(0.1)
        else:
            raise RuntimeError("the office did not start")
        self.desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        self.version = self.product_version(ctx)

    @staticmethod
    def product_version(ctx):
        provider = ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.configuration.ConfigurationProvider", ctx)
        node = PropertyValue()
        node.Name, node.Value = "nodepath", "/org.openoffice.Setup/Product"
        access = provider.createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationAccess", (node,))
        return access.getByName("ooSetupVersionAboutBox")

    def kill(self):
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def close(self):
        self.kill()
        self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def build(office, cells, folder):
    """Loads the sheet from a CSV file (cell by cell through the API is quadratic in the
    office), formulas as typed, then turns automatic calculation off."""
    path = os.path.join(folder, "sheet.csv")
    with open(path, "w", encoding="utf-8", newline="") as f:
        csv.writer(f).writerows(dense_rows(cells))
    properties = []
    for name, value in (("Hidden", True), ("FilterName", "Text - txt - csv (StarCalc)"),
                        ("FilterOptions", CSV_OPTIONS)):
        p = PropertyValue()
        p.Name, p.Value = name, value
        properties.append(p)
    doc = office.desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                              tuple(properties))
    doc.enableAutomaticCalculation(False)
    os.remove(path)
    sheet = doc.Sheets.getByIndex(0)
    width, height = bounds(cells)
    return doc, sheet, width, height


def peer_values(sheet, width, height):
    """{(col, row): value} for every cell of the box, errors found through the formula query."""
    values = {}
    for start in range(0, height, CHUNK_ROWS):
        end = min(height, start + CHUNK_ROWS)
        data = sheet.getCellRangeByPosition(0, start, width - 1, end - 1).getDataArray()
        for dr, row in enumerate(data):
            for col, v in enumerate(row):
                if isinstance(v, float):
                    values[(col, start + dr)] = ("n", v)
                elif isinstance(v, str):
                    values[(col, start + dr)] = ("s", v) if v != "" else ("empty",)
    errors = sheet.getCellRangeByPosition(0, 0, width - 1, height - 1).queryFormulaCells(
        FORMULA_ERROR)
    for a in errors.getRangeAddresses():
        for row in range(a.StartRow, a.EndRow + 1):
            for col in range(a.StartColumn, a.EndColumn + 1):
                values[(col, row)] = ("e", "error")
    return values


def run(folder, threaded, timeout, workloads):
    label = "LibreOffice threaded" if threaded else "LibreOffice"
    office = Office(threaded)
    log(f"{label}: {office.version}")
    try:
        for name in workloads:
            cells = read_sheet(os.path.join(folder, f"{name}.tsv"))
            # Loading a CSV file computes its formulas, so the load is bounded as well.
            note = f"loading over {2 * timeout:g} s"
            ms = None
            with Watchdog(2 * timeout, office.kill) as dog:
                try:
                    doc, sheet, width, height = build(office, cells, office.profile)
                except Exception:
                    pass
            if not dog.expired:
                note = f"over {timeout:g} s"
                with Watchdog(timeout, office.kill) as dog:
                    try:
                        start = now_ms()
                        doc.calculateAll()
                        ms = now_ms() - start
                    except Exception:
                        ms = None
            if dog.expired or ms is None:
                if not dog.expired:
                    note = "failed"
                report(label, name, note=note, version=office.version)
                office.close()
                office = Office(threaded)
                continue
            check = Check()
            values = peer_values(sheet, width, height)
            for cell in cells:
                check.add(cell, values.get((cell[0], cell[1]), ("empty",)))
            report(label, name, ms, check, version=office.version)
            doc.close(True)
    finally:
        office.close()


if __name__ == "__main__":
    run(sys.argv[1], sys.argv[2] == "1", float(sys.argv[3]), sys.argv[4:])
