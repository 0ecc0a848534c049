#!/usr/bin/python3
"""Writes the named import fixture into a folder: make_fixtures.py FOLDER NAME.

Regular workbooks come from openpyxl and odfpy; hostile packages are assembled by hand."""
import sys
import zipfile
import zlib

FIXTURES = {}


def fixture(name):
    def register(function):
        FIXTURES[name] = function
        return function
    return register


def deflated_zeros(size):
    """A raw deflate stream of `size` zero bytes, built without holding them."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = bytes(1 << 20)
    out = []
    for _ in range(size >> 20):
        out.append(packer.compress(block))
    out.append(packer.flush())
    return b"".join(out)


def write_raw_entries(path, entries):
    """A ZIP whose entries are (name, raw deflate data, inflated size, crc) as given."""
    import struct
    local = bytearray()
    central = bytearray()
    for name, data, size, crc in entries:
        encoded = name.encode()
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0x21, crc, len(data),
                             size, len(encoded), 0) + encoded + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0x21, crc,
                               len(data), size, len(encoded), 0, 0, 0, 0, 0, offset) + encoded
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                      len(local), 0)
    with open(path, "wb") as out:
        out.write(bytes(local) + bytes(central) + end)


def zero_crc(size):
    crc = 0
    block = bytes(1 << 20)
    for _ in range(size >> 20):
        crc = zlib.crc32(block, crc)
    return crc


@fixture("bomb_entry.zip")
def bomb_entry(path):
    size = 300 << 20
    write_raw_entries(path, [("big.xml", deflated_zeros(size), size, zero_crc(size))])


@fixture("bomb_lying_header.zip")
def bomb_lying_header(path):
    # The header claims 1 KiB; the stream inflates to 300 MiB.
    size = 300 << 20
    write_raw_entries(path, [("big.xml", deflated_zeros(size), 1024, zero_crc(size))])


@fixture("bomb_total.zip")
def bomb_total(path):
    size = 200 << 20
    data = deflated_zeros(size)
    crc = zero_crc(size)
    write_raw_entries(path, [(f"part{i}.xml", data, size, crc) for i in range(3)])


@fixture("many_entries.zip")
def many_entries(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        for i in range(10_001):
            archive.writestr(f"e{i}", b"")


@fixture("small.zip")
def small(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("Dir/Part.xml", b"<a>" + b"x" * 200_000 + b"</a>")


@fixture("truncated.zip")
def truncated(path):
    small(path)
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[: len(data) // 2])


# ---- XLSX written by openpyxl ----

@fixture("basic.xlsx")
def basic_xlsx(path):
    import datetime
    import openpyxl
    book = openpyxl.Workbook()
    data = book.active
    data.title = "Data"
    data["A1"] = 42
    data["B1"] = 3.5
    data["C1"] = "text & <more>"
    data["D1"] = True
    data["E1"] = datetime.datetime(2024, 1, 15)
    data["E1"].number_format = "yyyy-mm-dd"
    data["F1"] = "=A1*2"
    data["A2"] = "#DIV/0!"
    data["A2"].data_type = "e"
    data["B2"] = 0.25
    data["B2"].number_format = "0.00%"
    data["C2"] = datetime.time(12, 0)
    data["D2"] = -7
    book.create_sheet("Empty")
    book.create_chartsheet("Chart")
    book.save(path)


# ---- XLSX assembled by hand, for what openpyxl does not write ----

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="{workbook_type}"/>
</Types>"""
WORKBOOK_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def hand_xlsx(path, sheets, shared=None, styles=None, date1904=False, prefix="",
              workbook_type=WORKBOOK_TYPE, main=MAIN, rels=RELS, sheet_header=""):
    """sheets: list of (name, sheetData inner XML). Elements use `prefix` for the main namespace."""
    p = prefix + ":" if prefix else ""
    xmlns = f'xmlns{":" + prefix if prefix else ""}="{main}"'
    sheet_list = "".join(f'<{p}sheet name="{name}" sheetId="{i + 1}" rel:id="rIdS{i}"/>'
                         for i, (name, _) in enumerate(sheets))
    pr = f'<{p}workbookPr date1904="1"/>' if date1904 else ""
    workbook = (f'<?xml version="1.0"?><{p}workbook {xmlns} xmlns:rel="{rels}">{pr}'
                f'<{p}sheets>{sheet_list}</{p}sheets></{p}workbook>')
    wb_rels = ['<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">']
    for i, _ in enumerate(sheets):
        wb_rels.append(f'<Relationship Id="rIdS{i}" Type="{rels}/worksheet" Target="worksheets/sheet{i + 1}.xml"/>')
    if shared is not None:
        wb_rels.append(f'<Relationship Id="rIdT" Type="{rels}/sharedStrings" Target="/xl/sharedStrings.xml"/>')
    if styles is not None:
        wb_rels.append(f'<Relationship Id="rIdY" Type="{rels}/styles" Target="./styles.xml"/>')
    wb_rels.append("</Relationships>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("[Content_Types].xml", CONTENT_TYPES.format(workbook_type=workbook_type))
        archive.writestr("_rels/.rels", ROOT_RELS)
        archive.writestr("xl/workbook.xml", workbook)
        archive.writestr("xl/_rels/workbook.xml.rels", "".join(wb_rels))
        for i, (_, data) in enumerate(sheets):
            archive.writestr(f"xl/worksheets/sheet{i + 1}.xml",
                             f'{sheet_header}<{p}worksheet {xmlns}><{p}sheetData>{data}</{p}sheetData></{p}worksheet>')
        if shared is not None:
            items = "".join(f"<{p}si>{item}</{p}si>" for item in shared)
            archive.writestr("xl/sharedStrings.xml", f"<{p}sst {xmlns}>{items}</{p}sst>")
        if styles is not None:
            archive.writestr("xl/styles.xml", f"<{p}styleSheet {xmlns}>{styles}</{p}styleSheet>")


FEATURES_STYLES = ('<numFmts count="2"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>'
                   '<numFmt numFmtId="165" formatCode="&quot;day&quot;0.00"/></numFmts>'
                   '<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/>'
                   '<xf numFmtId="14"/></cellXfs>')
FEATURES_SHARED = [
    "<t>plain</t>",
    '<r><rPr><b/></rPr><t>rich </t></r><r><t xml:space="preserve">runs</t></r>'
    '<rPh sb="0" eb="1"><t>PHONETIC</t></rPh>',
    "<t>line_x000D__x000A_break _x005F_x0041_ _xD83D__xDE00_</t>",
]


def features_sheet(p):
    return (
        f'<{p}row r="2">'
        f'<{p}c r="B2" t="s"><{p}v>0</{p}v></{p}c>'
        f'<{p}c t="s"><{p}v>1</{p}v></{p}c>'           # no reference: C2
        f'<{p}c t="s"><{p}v>2</{p}v></{p}c>'           # D2
        f'</{p}row>'
        f'<{p}row>'                                      # no row number: row 3
        f'<{p}c r="B3"><{p}v>1</{p}v></{p}c>'
        f'<{p}c r="C3"><{p}f t="shared" ref="C3:C5" si="0">B3*2+$B$3+SUM(B$3:B3)&amp;"B3"</{p}f><{p}v>4</{p}v></{p}c>'
        f'<{p}c r="D3" t="inlineStr"><{p}is><{p}t>inline</{p}t></{p}is></{p}c>'
        f'<{p}c r="E3" t="e"><{p}v>#SPILL!</{p}v></{p}c>'
        f'<{p}c r="F3" t="e"><{p}v>#N/A</{p}v></{p}c>'
        f'</{p}row>'
        f'<{p}row r="4">'
        f'<{p}c r="B4"><{p}v>2</{p}v></{p}c>'
        f'<{p}c r="C4"><{p}f t="shared" si="0"/><{p}v>6</{p}v></{p}c>'
        f'<{p}c r="D4" t="str"><{p}f>UPPER("x")</{p}f><{p}v>X</{p}v></{p}c>'
        f'<{p}c r="E4" t="b"><{p}v>0</{p}v></{p}c>'
        f'<{p}c r="F4" t="d"><{p}v>2024-03-01T10:00:00</{p}v></{p}c>'
        f'</{p}row>'
        f'<{p}row r="5">'
        f'<{p}c r="B5" s="1"><{p}v>100</{p}v></{p}c>'
        f'<{p}c r="C5"><{p}f t="shared" si="0"/></{p}c>'
        f'<{p}c r="D5" s="2"><{p}v>1.5</{p}v></{p}c>'
        f'<{p}c r="E5" s="3"><{p}v>45306</{p}v></{p}c>'
        f'<{p}c r="F5"><{p}f t="array" ref="F5:F6">SUM(B3:B4*2)</{p}f><{p}v>6</{p}v></{p}c>'
        f'<{p}c r="G5" s="1"/>'
        f'</{p}row>'
        f'<{p}row r="6"><{p}c r="F6"><{p}v>0</{p}v></{p}c></{p}row>'
    )


@fixture("features.xlsx")
def features_xlsx(path):
    hand_xlsx(path, [("Feat", features_sheet("")), ("Second", '<row r="1"><c r="A1"><v>9</v></c></row>')],
              shared=FEATURES_SHARED, styles=FEATURES_STYLES)


@fixture("features_prefixed.xlsx")
def features_prefixed_xlsx(path):
    shared = [item.replace("<t", "<x:t").replace("</t", "</x:t").replace("<r>", "<x:r>")
              .replace("</r>", "</x:r>").replace("<rPr><b/></rPr>", "<x:rPr><x:b/></x:rPr>")
              .replace("<rPh", "<x:rPh").replace("</rPh", "</x:rPh") for item in FEATURES_SHARED]
    styles = (FEATURES_STYLES.replace("<", "<x:").replace("<x:/", "</x:"))
    hand_xlsx(path, [("Feat", features_sheet("x:")), ("Second", '<x:row r="1"><x:c r="A1"><x:v>9</x:v></x:c></x:row>')],
              shared=shared, styles=styles, prefix="x")


@fixture("date1904.xlsx")
def date1904_xlsx(path):
    hand_xlsx(path, [("S", '<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1"><v>0</v></c></row>')],
              styles='<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>',
              date1904=True)


@fixture("strict.xlsx")
def strict_xlsx(path):
    hand_xlsx(path, [("S", '<row r="1"><c r="A1"><v>5</v></c></row>')],
              main="http://purl.oclc.org/ooxml/spreadsheetml/main",
              rels="http://purl.oclc.org/ooxml/officeDocument/relationships")


@fixture("doctype.xlsx")
def doctype_xlsx(path):
    header = ('<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaaaaaaaa">'
              '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>')
    hand_xlsx(path, [("S", '<row r="1"><c r="A1" t="inlineStr"><is><t>&b;</t></is></c></row>')],
              sheet_header=header)


@fixture("wrong_content_type.xlsx")
def wrong_content_type_xlsx(path):
    hand_xlsx(path, [("S", "")], workbook_type="text/plain")


@fixture("far_cell.xlsx")
def far_cell_xlsx(path):
    hand_xlsx(path, [("S", '<row r="1"><c r="A1"><v>1</v></c></row>'
                           '<row r="1048576"><c r="XFD1048576"><v>2</v></c></row>')])


@fixture("outside_grid.xlsx")
def outside_grid_xlsx(path):
    hand_xlsx(path, [("S", '<row r="1"><c r="XFE1"><v>1</v></c></row>')])


@fixture("too_many_cells.xlsx")
def too_many_cells_xlsx(path):
    rows = "".join(f'<row r="{r + 1}">' + "".join(f'<c><v>{c}</v></c>' for c in range(257)) + "</row>"
                   for r in range(256))
    hand_xlsx(path, [("S", rows)])


@fixture("too_many_in_workbook.xlsx")
def too_many_in_workbook_xlsx(path):
    rows = "".join(f'<row r="{r + 1}">' + "".join(f'<c><v>{c}</v></c>' for c in range(200)) + "</row>"
                   for r in range(200))
    hand_xlsx(path, [("A", rows), ("B", rows)])


@fixture("bomb.xlsx")
def bomb_xlsx(path):
    hand_xlsx(path, [("S", "")])
    # Replace the worksheet by one that inflates to 300 MiB of blanks inside sheetData.
    head = f'<worksheet xmlns="{MAIN}"><sheetData>'.encode()
    size = 300 << 20
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunks = [packer.compress(head)]
    block = b" " * (1 << 20)
    crc = zlib.crc32(head)
    for _ in range(size >> 20):
        chunks.append(packer.compress(block))
        crc = zlib.crc32(block, crc)
    chunks.append(packer.flush())
    entries = []
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            if info.filename == "xl/worksheets/sheet1.xml":
                entries.append((info.filename, b"".join(chunks), size + len(head), crc))
            else:
                raw = archive.read(info.filename)
                packer = zlib.compressobj(9, zlib.DEFLATED, -15)
                entries.append((info.filename, packer.compress(raw) + packer.flush(), len(raw),
                                zlib.crc32(raw)))
    write_raw_entries(path, entries)


@fixture("truncated.xlsx")
def truncated_xlsx(path):
    basic_xlsx(path)
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[: len(data) * 2 // 3])


# ---- ODS written by odfpy ----

def ods_document():
    from odf.opendocument import OpenDocumentSpreadsheet
    return OpenDocumentSpreadsheet()


@fixture("basic.ods")
def basic_ods(path):
    from odf.office import Annotation
    from odf.table import (Table, TableRow, TableCell, CoveredTableCell, TableHeaderRows,
                           TableRowGroup)
    from odf.text import P, S, Tab, LineBreak, Span
    doc = ods_document()
    table = Table(name="Data & more")
    header = TableHeaderRows()
    row = TableRow()
    row.addElement(TableCell(valuetype="float", value="42"))
    row.addElement(TableCell(valuetype="percentage", value="0.25"))
    row.addElement(TableCell(valuetype="currency", currency="EUR", value="-3.5"))
    row.addElement(TableCell(valuetype="date", datevalue="2024-01-15"))
    row.addElement(TableCell(valuetype="time", timevalue="PT12H30M00S"))
    row.addElement(TableCell(valuetype="boolean", booleanvalue="true"))
    header.addElement(row)
    table.addElement(header)
    group = TableRowGroup()
    row = TableRow()
    cell = TableCell(valuetype="string")
    first = P(text="a")
    first.addElement(S(c=3))
    first.addElement(Span(text="b"))
    first.addElement(Tab())
    first.addElement(Span(text="c"))
    first.addElement(LineBreak())
    first.addText("d")
    cell.addElement(first)
    cell.addElement(P(text="second"))
    note = Annotation()
    note.addElement(P(text="a comment"))
    cell.addElement(note)
    row.addElement(cell)
    row.addElement(TableCell(valuetype="float", value="3", formula="of:=SUM([.A1:.B1])+[.A1]"))
    merged = TableCell(valuetype="string", numbercolumnsspanned="2")
    merged.addElement(P(text="merged"))
    row.addElement(merged)
    row.addElement(CoveredTableCell())
    row.addElement(TableCell(valuetype="string", stringvalue="attr"))
    row.addElement(TableCell(formula='of:=IF([.A1]>1;"[x.y]";"")'))
    group.addElement(row)
    table.addElement(group)
    # Blank rows, then a repeated block of two rows by three columns.
    table.addElement(TableRow(numberrowsrepeated="2"))
    row = TableRow(numberrowsrepeated="2")
    row.addElement(TableCell(numbercolumnsrepeated="2"))
    row.addElement(TableCell(valuetype="float", value="7", numbercolumnsrepeated="3"))
    table.addElement(row)
    # The trailing empty rows and columns that producers write to the end of the grid.
    row = TableRow(numberrowsrepeated="1048570")
    row.addElement(TableCell(numbercolumnsrepeated="16384"))
    table.addElement(row)
    doc.spreadsheet.addElement(table)
    doc.spreadsheet.addElement(Table(name="Empty"))
    offset = Table(name="Offset")
    offset.addElement(TableRow(numberrowsrepeated="2"))
    row = TableRow()
    row.addElement(TableCell(numbercolumnsrepeated="2"))
    row.addElement(TableCell(valuetype="float", value="1", formula="of:=[.D3]+1"))
    row.addElement(TableCell(valuetype="float", value="5"))
    offset.addElement(row)
    doc.spreadsheet.addElement(offset)
    doc.save(path)


def ods_with_row(path, row_builder):
    from odf.table import Table
    doc = ods_document()
    table = Table(name="S")
    row_builder(table)
    doc.spreadsheet.addElement(table)
    doc.save(path)


@fixture("repeated_rows.ods")
def repeated_rows_ods(path):
    from odf.table import TableRow, TableCell
    def build(table):
        row = TableRow(numberrowsrepeated="100000")
        row.addElement(TableCell(valuetype="float", value="1"))
        table.addElement(row)
    ods_with_row(path, build)


@fixture("repeated_huge.ods")
def repeated_huge_ods(path):
    from odf.table import TableRow, TableCell
    def build(table):
        row = TableRow(numberrowsrepeated="99999999999999999999999")
        row.addElement(TableCell(valuetype="float", value="1", numbercolumnsrepeated="4294967296"))
        table.addElement(row)
    ods_with_row(path, build)


@fixture("far_cell.ods")
def far_cell_ods(path):
    from odf.table import TableRow, TableCell
    def build(table):
        row = TableRow()
        row.addElement(TableCell(valuetype="float", value="1"))
        table.addElement(row)
        table.addElement(TableRow(numberrowsrepeated="1048574"))
        row = TableRow()
        row.addElement(TableCell(numbercolumnsrepeated="16383"))
        row.addElement(TableCell(valuetype="float", value="2"))
        table.addElement(row)
    ods_with_row(path, build)


@fixture("wrong_mimetype.ods")
def wrong_mimetype_ods(path):
    basic_ods(path)
    with zipfile.ZipFile(path) as archive:
        entries = [(info, archive.read(info.filename)) for info in archive.infolist()]
    with zipfile.ZipFile(path, "w") as archive:
        for info, data in entries:
            if info.filename == "mimetype":
                data = b"application/vnd.oasis.opendocument.text"
            archive.writestr(info, data)


@fixture("doctype.ods")
def doctype_ods(path):
    content = ('<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>'
               '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"/>')
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        archive.writestr("content.xml", content)


@fixture("prefixed.ods")
def prefixed_ods(path):
    content = ('<?xml version="1.0"?><o:document-content '
               'xmlns:o="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:t="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:x="urn:oasis:names:tc:opendocument:xmlns:text:1.0">'
               '<o:body><o:spreadsheet><t:table t:name="P"><t:table-row>'
               '<t:table-cell o:value-type="string"><x:p>hi</x:p></t:table-cell>'
               '<t:table-cell o:value-type="float" o:value="2" t:formula="oooc:=[.A1]"/>'
               '</t:table-row></t:table></o:spreadsheet></o:body></o:document-content>')
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        archive.writestr("content.xml", content)


def one_cell_ods(path, paragraph):
    """An ODS whose only cell holds one text paragraph, written as given."""
    content = ('<?xml version="1.0"?><o:document-content '
               'xmlns:o="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:t="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:x="urn:oasis:names:tc:opendocument:xmlns:text:1.0">'
               '<o:body><o:spreadsheet><t:table t:name="S"><t:table-row>'
               f'<t:table-cell o:value-type="string"><x:p>{paragraph}</x:p></t:table-cell>'
               '</t:table-row></t:table></o:spreadsheet></o:body></o:document-content>')
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        archive.writestr("content.xml", content)


@fixture("space_count_wraps.ods")
def space_count_wraps_ods(path):
    # Added to the text held so far, the count wraps around to a small number.
    one_cell_ods(path, 'ab<x:s x:c="18446744073709551615"/>')


@fixture("space_count_digits.ods")
def space_count_digits_ods(path):
    one_cell_ods(path, '<x:s x:c="999999999999999999999999999999"/>')


@fixture("many_tables.ods")
def many_tables_ods(path):
    # Empty tables cost nothing to write and would each become a sheet.
    tables = '<t:table t:name="T"/>' * 200_000
    content = ('<?xml version="1.0"?><o:document-content '
               'xmlns:o="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:t="urn:oasis:names:tc:opendocument:xmlns:table:1.0">'
               f'<o:body><o:spreadsheet>{tables}</o:spreadsheet></o:body></o:document-content>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        archive.writestr("content.xml", content)


@fixture("sixty_five_sheets.xlsx")
def sixty_five_sheets_xlsx(path):
    hand_xlsx(path, [(f"S{i}", '<row r="1"><c><v>1</v></c></row>') for i in range(65)])


@fixture("many_sheet_entries.xlsx")
def many_sheet_entries_xlsx(path):
    # Every entry names a relationship, so each lookup has to search for it.
    count = 200_000
    sheet_list = "".join(f'<sheet name="S{i}" sheetId="{i + 1}" rel:id="rIdS{i}"/>'
                         for i in range(count))
    workbook = (f'<?xml version="1.0"?><workbook xmlns="{MAIN}" xmlns:rel="{RELS}">'
                f'<sheets>{sheet_list}</sheets></workbook>')
    rels = "".join(f'<Relationship Id="rIdS{i}" Type="{RELS}/worksheet" Target="worksheets/s.xml"/>'
                   for i in range(count))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("[Content_Types].xml", CONTENT_TYPES.format(workbook_type=WORKBOOK_TYPE))
        archive.writestr("_rels/.rels", ROOT_RELS)
        archive.writestr("xl/workbook.xml", workbook)
        archive.writestr("xl/_rels/workbook.xml.rels",
                         '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                         + rels + "</Relationships>")


# Numbers with the XML white space some generators leave around them, which the peers read.
@fixture("padded_numbers.xlsx")
def padded_numbers_xlsx(path):
    hand_xlsx(path, [("S", '<row r=" 1"><c r="A1"><v> 41</v></c><c r="B1" s=" 1"><v>0.5\n</v></c>'
                           '<c r="C1" t="b"><v> 1 </v></c><c r="D1" t="s"><v>\t0</v></c>'
                           '<c r="E1"><f>A1+1</f><v> 42 </v></c></row>')],
              shared=["<t>text</t>"],
              styles='<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="10"/></cellXfs>')


@fixture("malformed_number.xlsx")
def malformed_number_xlsx(path):
    hand_xlsx(path, [("S", '<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v> 4 1</v></c></row>')])


@fixture("padded_numbers.ods")
def padded_numbers_ods(path):
    from odf.table import TableRow, TableCell
    def build(table):
        row = TableRow()
        row.addElement(TableCell(valuetype="float", value=" 41 ", numbercolumnsrepeated=" 2"))
        row.addElement(TableCell(valuetype="percentage", value="\n0.25"))
        table.addElement(row)
    ods_with_row(path, build)


if __name__ == "__main__":
    folder, name = sys.argv[1], sys.argv[2]
    FIXTURES[name](f"{folder}/{name}")
