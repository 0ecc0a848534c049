"""The status line is heard: each new message reaches the accessibility bus as an event on the
status bar node (its new name), the event a screen reader acts on; nothing here polls the text.

Usage: read_status_event.py, with the window focused
"""

from screen_reader import Heard, do_action, find, keys, the_tree, typed, wait_for

window, spreadsheet = the_tree()
# A screen reader has found the status line once (as one does to read it): from then on each
# new message is sent to it.
wait_for("the status line", lambda: find(spreadsheet, "status bar"))
add_sheet = wait_for("the 'Add sheet' button", lambda: find(spreadsheet, "push button",
                                                            "Add sheet"))
heard = Heard("object:property-change:accessible-name")

keys("ctrl+g")
typed("B5")
keys("Return")
heard.wait_for("'Went to B5' on the status line", ("status bar", "Went to B5"))
do_action(add_sheet)
heard.wait_for("'Added sheet' on the status line", ("status bar", "Added sheet"))
print("ok: each new status message was sent as an event of the status bar")
