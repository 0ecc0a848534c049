"""Reads and drives the probe window (probe/access_probe.cpp) through the accessibility bus:
every kind of node the host mirrors, its text, bounds and states, activation, and
the focus following the tree while keys still reach the program.

Usage: read_probe.py, with the window focused
"""

import pyatspi

from screen_reader import do_action, fail, find, keys, states, text_of, the_spreadsheet, \
    the_window, wait_for

window = wait_for("the window on the accessibility bus", the_window)
root = wait_for("the accessibility tree", lambda: the_spreadsheet(window))
if (root.name, root.description) != ("Spreadsheet", "Probe"):
    fail(f"the root reads '{root.name}', '{root.description}'")

toolbar = find(root, "tool bar", "Spreadsheet actions")
tabs = find(root, "page tab list", "Sheets")
grid = find(root, "table", "Sheet1")
if None in (toolbar, tabs, grid):
    fail("the toolbar, the tabs or the worksheet is missing")
if [tab.name for tab in tabs] != ["Sheet1", "Sheet2"]:
    fail("the tabs are not in order")
if "selected" not in states(tabs[0]) or "selected" in states(tabs[1]):
    fail("the first tab should be the only one selected")
if text_of(grid) != "Active cell B2":
    fail(f"the worksheet's value reads '{text_of(grid)}'")

# Cells: their text is the value; their extents are their bounds within the window.
b2 = find(grid, "table cell", "B2")
if text_of(b2) != "2 (input: =1+2)" or b2.description != "Column B":
    fail(f"B2 reads '{text_of(b2)}', '{b2.description}'")
if text_of(find(grid, "table cell", "C2")) is not None:
    fail("an empty cell should carry no text")
extents = b2.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
if (extents.width, extents.height) != (80, 20):
    fail(f"B2's extents are {extents.width}x{extents.height}")
origin = root.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
if (extents.x - origin.x, extents.y - origin.y) != (90, 80):
    fail(f"B2 sits at {extents.x - origin.x},{extents.y - origin.y} in the surface")
if "focused" not in states(b2) or "selected" not in states(b2):
    fail(f"B2 should be focused and selected: {states(b2)}")

# Keys reach the program while a proxy holds the focus, and the focus follows.
keys("Right")
wait_for("the focus on C2", lambda: "focused" in states(find(grid, "table cell", "C2")))
if "focused" in states(find(grid, "table cell", "B2")):
    fail("B2 kept the focus")

# The one action a button offers reaches the program as a default activation.
file_menu = find(toolbar, "push button", "File menu")
if file_menu.queryAction().nActions != 1:
    fail("a button should offer exactly one action")
do_action(file_menu)
wait_for("a default activation", lambda: file_menu.description == "last activation: default")

# A tab's action switches the sheet.
do_action(find(tabs, "page tab", "Sheet2"))
wait_for("Sheet2 shown", lambda: find(root, "table") is not None
         and find(root, "table").name == "Sheet2")
if "selected" not in states(find(tabs, "page tab", "Sheet2")):
    fail("the activated tab is not selected")
wait_for("B2 empty on Sheet2", lambda: text_of(find(root, "table cell", "B2")) is None)
print("ok: the probe's tree read and driven over the accessibility bus")
