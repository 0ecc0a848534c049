"""Presses the program's "Add sheet" button over the accessibility bus, as a screen reader
does, and waits until the window shows the new tab. A press can go unheard (the program busy
opening its workbook, or the bus dropping the call): it is pressed again a few times, and the
script fails unless exactly one new tab appears."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "runtime",
                                "host"))

from gi.repository import GLib  # noqa: E402

from screen_reader import do_action, fail, find, states, the_spreadsheet, the_window, walk  # noqa
from screen_reader import wait_for  # noqa: E402

PRESSES = 4
SECONDS_PER_PRESS = 5.0

window = wait_for("the window on the accessibility bus", the_window, seconds=30.0)
spreadsheet = wait_for("the accessibility tree", lambda: the_spreadsheet(window), seconds=30.0)
toolbar = wait_for("the toolbar", lambda: find(spreadsheet, "tool bar", "Spreadsheet actions"))


def tab_count():
    """The tabs shown now, the tab list looked up afresh: the one seen before the workbook
    opened may no longer be the window's."""
    try:
        tabs = find(spreadsheet, "page tab list", "Sheets")
        return tabs.childCount if tabs is not None else None
    except GLib.GError:
        return None


def opened():
    """The workbook is open: it shows a tab and nothing says it is still busy loading. Until
    then a press can be lost, or land on the blank sheet's tab as it appears."""
    return (tab_count() or 0) > 0 and not any("busy" in states(n) for n in walk(spreadsheet))


wait_for("the workbook to open", opened, seconds=30.0)
before = tab_count()
add_sheet = find(toolbar, "push button", "Add sheet")
if add_sheet is None:
    fail("no 'Add sheet' button")

for press in range(PRESSES):
    do_action(add_sheet)
    deadline = time.monotonic() + SECONDS_PER_PRESS
    count = tab_count()
    while time.monotonic() < deadline and count in (before, None):
        time.sleep(0.1)
        count = tab_count()
    if count not in (before, None):
        # A press heard late would add a second sheet: look once more before saying it worked.
        time.sleep(0.5)
        count = tab_count()
        if count != before + 1:
            fail(f"{count} tabs after {press + 1} presses, not {before + 1}")
        print(f"the new tab appeared after {press + 1} press(es)")
        sys.exit(0)
fail(f"no new tab after {PRESSES} presses of 'Add sheet'")
