"""The tab menu and the toolbar menus with the keyboard alone, heard through the accessibility
bus: the Menu key and Shift+F10 open the active sheet's tab menu with the focus on its first
item, the arrows move the focus over the items (the grid behind stays put), Return chooses, and
a sheet is renamed without the pointer. A tab's second action opens its menu.

Usage: read_tab_menu_keys.py, with the window focused
"""

from screen_reader import action_names, do_action, do_named_action, fail, find, focused, keys, \
    the_tree, text_of, typed, wait_for

window, spreadsheet = the_tree()
worksheet = wait_for("the worksheet", lambda: find(spreadsheet, "table"))
tab_list = wait_for("the sheet tabs", lambda: find(spreadsheet, "page tab list", "Sheets"))
first_sheet = worksheet.name


def focused_item():
    node = focused(spreadsheet, "menu item")
    return node.name if node is not None else None


def active_cell():
    table = find(spreadsheet, "table")
    return text_of(table) if table is not None else None


def menu_open(name):
    return lambda: find(spreadsheet, "menu", name) is not None


start = wait_for("the active cell", active_cell)

# Shift+F10 opens the active sheet's menu on its first item; the arrows walk the items, round
# the ends, and the grid's active cell does not move behind the menu.
keys("shift+F10")
wait_for("the tab menu", menu_open(f"Sheet menu for {first_sheet}"))
wait_for("the focus on 'Rename'", lambda: focused_item() == "Rename", seen=focused_item)
for key, item in (("Down", "Duplicate"), ("Down", "Insert sheet"), ("Up", "Duplicate"),
                  ("Home", "Rename"), ("Up", "Colour pink"), ("End", "Colour pink"),
                  ("Right", "Rename")):
    keys(key)
    wait_for(f"the focus on '{item}' after {key}", lambda: focused_item() == item,
             seen=focused_item)
if active_cell() != start:
    fail(f"the grid moved behind the menu: '{start}' became '{active_cell()}'")

# Return on "Rename" opens the rename editor, which takes the focus; typing and Return rename.
keys("Return")
editor = wait_for("the focused rename editor", lambda: focused(spreadsheet, "text"))
if editor.name != "Sheet name":
    fail(f"the focused text after Rename is '{editor.name}'")
typed("Budget")
keys("Return")
wait_for("the tab renamed 'Budget'", lambda: find(tab_list, "page tab", "Budget") is not None)
wait_for("the worksheet named 'Budget'",
         lambda: (table := find(spreadsheet, "table")) is not None and table.name == "Budget")
wait_for("the focus back on the active cell",
         lambda: focused(worksheet, "table cell") is not None)

# The Menu key opens the same menu; Escape closes it.
keys("Menu")
wait_for("the tab menu from the Menu key", menu_open("Sheet menu for Budget"))
wait_for("the focus on 'Rename'", lambda: focused_item() == "Rename", seen=focused_item)
keys("Escape")
wait_for("the tab menu to close", lambda: not menu_open("Sheet menu for Budget")())

# A tab offers activation first and its menu second.
tab = find(tab_list, "page tab", "Budget")
names = action_names(tab)
if len(names) != 2 or not names[0].endswith("activate"):
    fail(f"a tab offers the actions {names}")
do_named_action(tab, names[1])
wait_for("the tab menu from the tab's action", menu_open("Sheet menu for Budget"))
wait_for("the focus on 'Rename'", lambda: focused_item() == "Rename", seen=focused_item)
keys("Escape")

# A toolbar menu opened over the bus puts the focus on its first item; Return runs it.
file_menu = find(spreadsheet, "push button", "File menu")
tabs_before = tab_list.childCount
do_action(file_menu)
wait_for("the focus on 'New sheet'", lambda: focused_item() == "New sheet", seen=focused_item)
keys("Down")
wait_for("the focus on the File menu's second item",
         lambda: focused_item() not in (None, "New sheet"), seen=focused_item)
keys("Up")
wait_for("the focus back on 'New sheet'", lambda: focused_item() == "New sheet",
         seen=focused_item)
keys("Return")
wait_for("a sheet added from the keyboard", lambda: tab_list.childCount == tabs_before + 1)
if active_cell() != start:
    fail(f"the grid moved behind the File menu: '{start}' became '{active_cell()}'")
print("ok: tab menu and File menu opened, walked and chosen from the keyboard; sheet renamed")
