# Dumps an .ods file as JSON through odfpy, an independent reader.
import json
import sys

from odf import teletype
from odf.namespaces import OFFICENS, TABLENS
from odf.opendocument import load
from odf.table import Table, TableCell, TableRow

doc = load(sys.argv[1])
data_styles = sorted(
    s.getAttribute("name") for s in doc.automaticstyles.childNodes if s.qname[1].endswith("-style")
)
sheets = []
for table in doc.spreadsheet.getElementsByType(Table):
    rows = []
    for row in table.getElementsByType(TableRow):
        cells = []
        for cell in row.getElementsByType(TableCell):
            if not cell.attributes:
                cells.append(None)
                continue
            cells.append({
                "type": cell.getAttrNS(OFFICENS, "value-type"),
                "value": cell.getAttrNS(OFFICENS, "value"),
                "boolean": cell.getAttrNS(OFFICENS, "boolean-value"),
                "formula": cell.getAttrNS(TABLENS, "formula"),
                "style": cell.getAttrNS(TABLENS, "style-name"),
                "text": teletype.extractText(cell),
            })
        rows.append(cells)
    sheets.append({"name": table.getAttribute("name"), "rows": rows})
json.dump({"styles": data_styles, "sheets": sheets}, sys.stdout)
