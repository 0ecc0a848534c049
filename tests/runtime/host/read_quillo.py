"""Reads and drives the program's window through the accessibility bus, as a screen reader does.

Usage: read_quillo.py, with the window focused
Exits 0 when every check passed, 1 on a failure, 77 when the program offers no accessibility
tree at all (nothing to read yet).
"""

import sys

import pyatspi

from screen_reader import SKIP, do_action, fail, find, keys, states, text_of, the_spreadsheet, \
    the_window, typed, wait_for

window = wait_for("the window on the accessibility bus", the_window)


# The drawing surface stands for the tree's root; without a tree it stays empty.
try:
    spreadsheet = wait_for("the accessibility tree", lambda: the_spreadsheet(window), seconds=5.0)
except SystemExit:
    print("SKIP: the program offers no accessibility tree")
    sys.exit(SKIP)
if spreadsheet.name != "Spreadsheet":
    fail(f"the root is named '{spreadsheet.name}'")

# The worksheet, named after its sheet, and the tabs by name.
worksheet = wait_for("the worksheet", lambda: find(spreadsheet, "table"))
tab_list = wait_for("the sheet tabs", lambda: find(spreadsheet, "page tab list", "Sheets"))
first_sheet = worksheet.name
if find(tab_list, "page tab", first_sheet) is None:
    fail(f"no tab named after the worksheet '{first_sheet}'")
if "selected" not in states(find(tab_list, "page tab", first_sheet)):
    fail("the active sheet's tab is not selected")

# A toolbar button, with an action.
toolbar = wait_for("the toolbar", lambda: find(spreadsheet, "tool bar", "Spreadsheet actions"))
file_menu = find(toolbar, "push button", "File menu")
if file_menu is None:
    fail("no 'File menu' button in the toolbar")
if file_menu.queryAction().nActions < 1:
    fail("the 'File menu' button offers no action")

# Go to B2 and type a formula; the cell then reads as its result and its input, and the
# focus follows the active cell.
keys("ctrl+g")
typed("B2")
keys("Return")
wait_for("the focus on B2", lambda: (c := find(worksheet, "table cell", "B2")) is not None
         and "focused" in states(c))
typed("=1+2")
keys("Return")


B2_READS = "3 (input: =1+2)"


def b2_text():
    cell = find(worksheet, "table cell", "B2")
    return text_of(cell) if cell is not None else None


def b2_reads_its_value():
    return b2_text() == B2_READS


wait_for(f"B2 to read '{B2_READS}'", b2_reads_its_value, seen=b2_text)
b2 = find(worksheet, "table cell", "B2")
if b2.description != "Column B, row 2":
    fail(f"B2 is described as '{b2.description}'")
extents = b2.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
if extents.width <= 0 or extents.height <= 0:
    fail("B2 has no size on screen")
wait_for("the focus on B3 after Enter",
         lambda: "focused" in states(find(worksheet, "table cell", "B3")))

# A second sheet through the "Add sheet" button, then back to the first through its tab's
# action: the program shows that sheet.
add_sheet = find(toolbar, "push button", "Add sheet")
if add_sheet is None:
    fail("no 'Add sheet' button")
tabs_before = tab_list.childCount
do_action(add_sheet)


# The count of tabs can change over the bus before the new tab's name can be read.
def new_tab_name():
    if tab_list.childCount != tabs_before + 1:
        return None
    return next((tab.name for tab in tab_list if tab is not None and tab.name
                 and tab.name != first_sheet), None)


other_sheet = wait_for("a new tab", new_tab_name)
for sheet in (other_sheet, first_sheet):
    do_action(find(tab_list, "page tab", sheet))
    # The tree is read while the program rebuilds it: a walk may miss a node that is moving.
    wait_for(f"'{sheet}' shown",
             lambda: (table := find(spreadsheet, "table")) is not None and table.name == sheet)
    if "selected" not in states(find(tab_list, "page tab", sheet)):
        fail(f"the activated tab '{sheet}' is not selected")
wait_for("B2 of the first sheet", b2_reads_its_value, seen=b2_text)
# The application is listed under the program's name.
if window.parent is None or window.parent.name != "Quillo":
    fail(f"the application is named '{window.parent.name if window.parent else None}'")

# The File menu opened over the bus offers its items; "New sheet" activated over the bus adds a
# sheet, closes the menu, and the status line says so.
def status_text():
    node = find(spreadsheet, "status bar")
    return node.name if node is not None else None


tabs_before = tab_list.childCount
do_action(file_menu)
new_sheet = wait_for("the File menu's 'New sheet' item",
                     lambda: find(spreadsheet, "menu item", "New sheet"))
do_action(new_sheet)
wait_for("a tab added from the File menu", lambda: tab_list.childCount == tabs_before + 1)
wait_for("the status 'Added sheet'", lambda: status_text() == "Added sheet", seen=status_text)
wait_for("the File menu to close", lambda: find(spreadsheet, "menu item", "New sheet") is None)

# While the name box is typed into, its node reads the typed text.
keys("ctrl+g")
typed("D4")
wait_for("the name box to read what is typed",
         lambda: (box := find(toolbar, "text", "Name box")) is not None and text_of(box) == "D4",
         seen=lambda: text_of(find(toolbar, "text", "Name box")))
keys("Escape")
print("ok: worksheet, B2, tabs, toolbar, File menu and status read and driven over the"
      " accessibility bus")
