"""Reads the status line of a window whose close waits for a save that another process's lock
keeps from ending, as a screen reader does, for as long as asked.

Usage: close_wait_over_the_bus.py appears SECONDS   waits at most SECONDS for the line to say
                                                    why the close waits
       close_wait_over_the_bus.py stays SECONDS     reads it for SECONDS; it must go on saying so
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "runtime",
                                "host"))

from screen_reader import fail, find, the_spreadsheet, the_window, wait_for  # noqa: E402

CAUSE = "another Quillo holds the workbook's save lock"
NEXT_STEP = "close again to quit without saving"

mode, seconds = sys.argv[1], float(sys.argv[2])
window = wait_for("the window on the accessibility bus", the_window, seconds=30.0)
spreadsheet = wait_for("the accessibility tree", lambda: the_spreadsheet(window), seconds=30.0)
status = wait_for("the status line", lambda: find(spreadsheet, "status bar"))


def says_why(text):
    return text.startswith("Saving…") and CAUSE in text and NEXT_STEP in text


if mode == "appears":
    wait_for("the status line to say why the close waits", lambda: says_why(status.name),
             seconds=seconds, seen=lambda: status.name)
elif mode == "stays":
    end = time.monotonic() + seconds
    readings = 0
    while time.monotonic() < end:
        text = status.name
        if not says_why(text):
            fail(f"while the close waited, the status line read {text!r}")
        readings += 1
        time.sleep(0.2)
    print(f"the status line said why the close waits at each of {readings} readings")
else:
    fail("unknown mode " + mode)
