# Dumps the cells of an .xlsx (openpyxl) or .ods (odfpy) file in one shape, so that files of
# either format and of any writer compare cell by cell:
#   [{"name": sheet, "cells": {"A1": {"type": "n|s|b|e", "value": ..., "formula": text or null,
#                                     "format": "general|number|currency|percent|date|time|text",
#                                     "code": the number format as written (XLSX only)}}}]
# Dates and times are serial numbers counted from 1899-12-30, whatever the file's encoding.
import datetime
import json
import re
import sys

EPOCH = datetime.datetime(1899, 12, 30)
ERRORS = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"}


def serial(value):
    if isinstance(value, datetime.datetime):
        delta = value - EPOCH
    elif isinstance(value, datetime.date):
        delta = datetime.datetime(value.year, value.month, value.day) - EPOCH
    elif isinstance(value, datetime.time):
        delta = datetime.timedelta(hours=value.hour, minutes=value.minute, seconds=value.second,
                                   microseconds=value.microsecond)
    else:
        delta = value
    return round(delta.total_seconds() / 86400, 9)


def code_category(code):
    if code is None or code == "General":
        return "general"
    if code == "@":
        return "text"
    bare = re.sub(r'"[^"]*"|\\.', "", code)
    if "%" in bare:
        return "percent"
    if re.search(r"[$€£¥₹]|\[\$", code) or '"CHF"' in code:
        return "currency"
    low = bare.lower()
    if re.search(r"[yd]", low):
        return "date"
    if re.search(r"[hs]", low):
        return "time"
    if "0" in bare or "#" in bare:
        return "number"
    return "general"


# A cell without a value and a row without cells: a peer writes one for every styled place of a
# sheet (65,536 rows of them), which openpyxl would take minutes to build.
EMPTY_CELL = re.compile(rb'<c r="[A-Z]+[0-9]+"(?: s="[0-9]+")?/>')
EMPTY_ROW = re.compile(rb"<row [^>]*(?:/>|></row>)")


def without_empty_cells(path):
    import io
    import zipfile

    out = io.BytesIO()
    with zipfile.ZipFile(path) as src, zipfile.ZipFile(out, "w") as dst:
        for info in src.infolist():
            data = src.read(info)
            if info.filename.startswith("xl/worksheets/") and info.filename.endswith(".xml"):
                data = EMPTY_ROW.sub(b"", EMPTY_CELL.sub(b"", data))
            dst.writestr(info, data)
    return out


def raw_serial(value, epoch=None, timedelta=False):
    """A date cell's number as our serial, every bit kept: openpyxl's own conversion rounds to
    the millisecond. The 1900 system counts a false 29 February 1900, so its serials 1 to 59
    are one below ours; the 1904 system counts from 1904-01-01."""
    from openpyxl.utils.datetime import WINDOWS_EPOCH

    if epoch is not None and epoch != WINDOWS_EPOCH:
        return value + 1462
    return value + 1 if 1 <= value < 60 else value


def read_xlsx(path):
    import openpyxl
    import openpyxl.worksheet._reader

    openpyxl.worksheet._reader.from_excel = raw_serial

    data = without_empty_cells(path)
    formulas = openpyxl.load_workbook(data)
    data.seek(0)
    cached = openpyxl.load_workbook(data, data_only=True)
    sheets = []
    for ws in formulas.worksheets:
        cws = cached[ws.title]
        cells = {}
        # Stored cells only: walking the dimension of a sheet with a far cell takes ages.
        for key, cell in sorted(ws._cells.items()):
            if cell.value is None:
                continue
            value = cws._cells[key].value
            formula = cell.value if isinstance(cell.value, str) and cell.data_type == "f" else None
            if isinstance(value, bool):
                kind = "b"
            elif isinstance(value, (int, float)):
                kind = "n"
            elif isinstance(value, (datetime.datetime, datetime.date, datetime.time,
                                    datetime.timedelta)):
                kind, value = "n", serial(value)
            elif value is None:
                kind, value = "s", ""
            elif cws._cells[key].data_type == "e" or (formula is None and value in ERRORS
                                                      and cell.data_type == "e"):
                kind = "e"
            else:
                kind = "s"
            cells[cell.coordinate] = {"type": kind, "value": value, "formula": formula,
                                      "format": code_category(cell.number_format),
                                      "code": cell.number_format or "General"}
        sheets.append({"name": ws.title, "cells": cells})
    return sheets


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def iso_duration_days(text):
    m = re.fullmatch(r"(-)?P(?:(\d+)D)?T?(?:(\d+)H)?(?:(\d+)M)?(?:([\d.]+)S)?", text)
    days = int(m[2] or 0) + int(m[3] or 0) / 24 + int(m[4] or 0) / 1440 + float(m[5] or 0) / 86400
    return round(-days if m[1] else days, 9)


def read_ods(path):
    from odf import teletype
    from odf.namespaces import NUMBERNS, OFFICENS, STYLENS, TABLENS
    from odf.opendocument import load
    from odf.table import Table

    CALCEXT = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"
    doc = load(path)
    data_styles = {}
    cell_styles = {}
    for root in (doc.styles, doc.automaticstyles):
        for style in root.childNodes:
            if not hasattr(style, "qname"):
                continue
            local = style.qname[1]
            name = style.getAttrNS(STYLENS, "name")
            if local.endswith("-style") and local != "style":
                kind = {"percentage-style": "percent", "currency-style": "currency",
                        "date-style": "date", "time-style": "time",
                        "text-style": "text"}.get(local, "number")
                if kind == "number":
                    number = [n for n in style.childNodes if getattr(n, "qname", (0, 0))[1] == "number"]
                    places = number[0].getAttrNS(NUMBERNS, "decimal-places") if number else None
                    kind = "number" if places not in (None, "0") else "general"
                data_styles[name] = kind
            elif local == "style":
                cell_styles[name] = style.getAttrNS(STYLENS, "data-style-name")

    def category(style_name):
        return data_styles.get(cell_styles.get(style_name), "general")

    sheets = []
    for table in doc.body.getElementsByType(Table):
        column_styles = []
        cells = {}
        row = 0
        for child in table.childNodes:
            local = getattr(child, "qname", (None, None))[1]
            if local == "table-column":
                repeat = int(child.getAttrNS(TABLENS, "number-columns-repeated") or 1)
                style = child.getAttrNS(TABLENS, "default-cell-style-name")
                column_styles.append((min(repeat, 16384), style))
            if local in ("table-rows", "table-row-group", "table-header-rows"):
                raise SystemExit("row groups are not read here")
            if local != "table-row":
                continue
            rows = int(child.getAttrNS(TABLENS, "number-rows-repeated") or 1)
            column = 0
            for cell in child.childNodes:
                if not hasattr(cell, "qname"):
                    continue
                repeat = int(cell.getAttrNS(TABLENS, "number-columns-repeated") or 1)
                value_type = cell.getAttrNS(OFFICENS, "value-type")
                formula = cell.getAttrNS(TABLENS, "formula")
                if value_type or formula:
                    style = cell.getAttrNS(TABLENS, "style-name")
                    if not style:
                        at = 0
                        for count, column_style in column_styles:
                            if column < at + count:
                                style = column_style
                                break
                            at += count
                    text = teletype.extractText(cell)
                    if cell.getAttrNS(CALCEXT, "value-type") == "error":
                        kind, value = "e", text
                    elif value_type in ("float", "percentage", "currency"):
                        kind, value = "n", float(cell.getAttrNS(OFFICENS, "value"))
                    elif value_type == "date":
                        iso = cell.getAttrNS(OFFICENS, "date-value")
                        kind, value = "n", serial(datetime.datetime.fromisoformat(iso))
                    elif value_type == "time":
                        kind = "n"
                        value = iso_duration_days(cell.getAttrNS(OFFICENS, "time-value"))
                    elif value_type == "boolean":
                        kind, value = "b", cell.getAttrNS(OFFICENS, "boolean-value") == "true"
                    else:
                        kind, value = "s", text
                    for r in range(rows):
                        for c in range(repeat):
                            cells[f"{column_name(column + c)}{row + r + 1}"] = {
                                "type": kind, "value": value, "formula": formula or None,
                                "format": category(style)}
                column += repeat
            row += rows
        sheets.append({"name": table.getAttrNS(TABLENS, "name"), "cells": cells})
    return sheets


path = sys.argv[1]
json.dump(read_ods(path) if path.endswith(".ods") else read_xlsx(path), sys.stdout, default=str)
