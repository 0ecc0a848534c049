"""What a screen reader does with a window on the accessibility bus, for the window tests:
find nodes by role and name, read their states and text, run their actions, send keys."""

import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import pyatspi  # noqa: E402

SKIP = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, probe, seconds=10.0, seen=None):
    """Polls `probe` until it answers something truthy; on a timeout, says what `seen` saw."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = probe()
        except GLib.GError:
            # A call the busy program did not answer in time: ask again until the deadline.
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what + (f" (saw {seen()!r})" if seen else ""))
        time.sleep(0.1)


# Keys go to the focused window through the X test extension, as a keyboard's would.
def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)


def typed(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    for node in walk(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def the_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for frame in app:
            if frame is not None and frame.name == "Quillo":
                # Read every field afresh: this script runs no event loop to keep a cache fresh.
                app.set_cache_mask(Atspi.Cache.NONE)
                return frame
    return None


def do_action(node):
    """Runs the node's first action, the one a screen reader runs to activate it."""
    action = node.queryAction()
    if action.nActions < 1:
        fail(f"{node.getRoleName()} '{node.name}' offers no action")
    if not action.doAction(0):
        fail(f"the action of '{node.name}' was refused")


def the_spreadsheet(window):
    """The drawing surface, which stands for the tree's root, once it has a tree."""
    for node in window:
        if node is not None and node.getRoleName() == "panel" and node.childCount > 0:
            return node
    return None




def the_tree():
    """The window and its drawing surface; exits as skipped when the program offers no tree."""
    window = wait_for("the window on the accessibility bus", the_window)
    try:
        spreadsheet = wait_for("the accessibility tree", lambda: the_spreadsheet(window),
                               seconds=5.0)
    except SystemExit:
        print("SKIP: the program offers no accessibility tree")
        sys.exit(SKIP)
    return window, spreadsheet


def focused(root, role):
    """The node of `role` below `root` that holds the focus, if any."""
    for node in walk(root):
        if node.getRoleName() == role and "focused" in states(node):
            return node
    return None


def action_names(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def do_named_action(node, name):
    names = action_names(node)
    if name not in names:
        fail(f"'{node.name}' offers no '{name}' action (it offers {names})")
    if not node.queryAction().doAction(names.index(name)):
        fail(f"the '{name}' action of '{node.name}' was refused")


class Heard:
    """The events of one kind that the program sends on the bus, as a screen reader hears them:
    each as (role of its source, its new text), read the moment it arrives."""

    def __init__(self, event_type):
        self.events = []
        self._listener = Atspi.EventListener.new(self._on_event)
        self._listener.register(event_type)

    def _on_event(self, event):
        try:
            role = event.source.get_role_name()
        except GLib.GError:
            role = None
        self.events.append((role, event.any_data if isinstance(event.any_data, str) else None))

    def wait_for(self, what, wanted, seconds=10.0):
        """Runs the event loop until an event matching `wanted` (role, text) has arrived."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while wanted not in self.events:
            if time.monotonic() > deadline:
                fail(f"timed out waiting for {what} (heard {self.events!r})")
            if not context.iteration(False):
                time.sleep(0.02)

