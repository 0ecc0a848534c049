"""Presses the program's "Add sheet" button over the accessibility bus, as a screen reader
does, and waits until the window shows the new tab."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "runtime",
                                "host"))

from screen_reader import do_action, fail, find, the_spreadsheet, the_window, wait_for  # noqa

window = wait_for("the window on the accessibility bus", the_window, seconds=30.0)
spreadsheet = wait_for("the accessibility tree", lambda: the_spreadsheet(window), seconds=30.0)
toolbar = wait_for("the toolbar", lambda: find(spreadsheet, "tool bar", "Spreadsheet actions"))
tabs = wait_for("the sheet tabs", lambda: find(spreadsheet, "page tab list", "Sheets"))
before = tabs.childCount
add_sheet = find(toolbar, "push button", "Add sheet")
if add_sheet is None:
    fail("no 'Add sheet' button")
do_action(add_sheet)
wait_for("the new tab", lambda: tabs.childCount == before + 1)
