# Dumps an .xlsx file as JSON through openpyxl, an independent reader.
import json
import sys

import openpyxl

path = sys.argv[1]
formulas = openpyxl.load_workbook(path)
cached = openpyxl.load_workbook(path, data_only=True)
sheets = []
for ws in formulas.worksheets:
    cws = cached[ws.title]
    cells = {}
    # Stored cells only: walking the dimension of a sheet with a far cell would take ages.
    for key, cell in sorted(ws._cells.items()):
        if cell.value is None:
            continue
        cells[cell.coordinate] = {
            "value": cell.value,
            "type": cell.data_type,
            "format": cell.number_format,
            "cached": cws._cells[key].value,
            "cached_type": cws._cells[key].data_type,
        }
    sheets.append({"name": ws.title, "cells": cells})
json.dump(sheets, sys.stdout, default=str)
