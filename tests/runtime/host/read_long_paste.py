"""Long cell texts do not freeze the window: 512 cells of 24 KB formulas pasted from another
program settle, each cell's accessible text on the bus cut short ("…") instead of carrying its
24 KB, and the paste's UI-thread CPU time is measured: at most QUILLO_UI_CPU_LIMIT seconds when
that is set (an optimised build without sanitizers; under them the figure is only printed).

Usage: read_long_paste.py, with the window focused and QUILLO_CLIPBOARD_OWNER naming the
clipboard owner (tests/window/slow_clipboard_owner)
"""

import os
import subprocess
import tempfile
import time

from screen_reader import fail, find, keys, text_of, the_tree, wait_for, walk

COLUMNS, ROWS = 8, 64
TERMS = 12 * 1024  # "=1" and then "+1": 24 KB a cell
FORMULA = "=1" + "+1" * (TERMS - 1)
LIMIT = float(os.environ["QUILLO_UI_CPU_LIMIT"]) if os.environ.get("QUILLO_UI_CPU_LIMIT") else None

window, spreadsheet = the_tree()
pid = window.get_process_id()
clock_ticks = os.sysconf("SC_CLK_TCK")


def ui_thread_cpu():
    """Seconds of CPU the program's main thread, which runs the window, has used."""
    with open(f"/proc/{pid}/task/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / clock_ticks  # utime and stime


status = wait_for("the status line", lambda: find(spreadsheet, "status bar"))

with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as text:
    row = "\t".join([FORMULA] * COLUMNS)
    text.write("\n".join([row] * ROWS))
owner = subprocess.Popen([os.environ["QUILLO_CLIPBOARD_OWNER"], "@" + text.name, "0", "300"],
                         stdout=subprocess.PIPE, text=True)
try:
    if owner.stdout.readline().strip() != "owner":
        fail("the clipboard owner did not take the clipboard")
    # Let the window go idle before counting.
    time.sleep(1.0)
    before = ui_thread_cpu()
    keys("ctrl+v")
    pasted = f"Pasted into A1:{chr(ord('A') + COLUMNS - 1)}{ROWS}"
    wait_for(f"the status '{pasted}'", lambda: status.name == pasted, seconds=120,
             seen=lambda: status.name)
    # Settled: the UI thread has gone quiet (it draws, recalculates and re-reads the tree after
    # the paste itself).
    last = ui_thread_cpu()
    deadline = time.monotonic() + 120
    while True:
        time.sleep(1.0)
        now = ui_thread_cpu()
        if now == last or time.monotonic() > deadline:
            break
        last = now
    spent = last - before
finally:
    owner.kill()
    owner.wait()
    os.unlink(text.name)

print(f"UI thread CPU for the paste: {spent:.2f} s")


def pasted_texts():
    """The texts of the pasted cells on screen (the grid may have scrolled to the paste's end)."""
    table = find(spreadsheet, "table")
    if table is None:
        return None
    texts = [text_of(node) for node in walk(table) if node.getRoleName() == "table cell"]
    return [t for t in texts if t and "(input: =1+1+1" in t] or None


# Each reads as its result and the head of its input, cut short: a screen reader reads a line
# or two.
texts = wait_for("the pasted cells' texts", pasted_texts, seconds=60)
for cell_text in texts:
    if not cell_text.endswith("…") or len(cell_text) > 301:
        fail(f"a pasted cell reads '{cell_text[:60]}…{cell_text[-20:]}'"
             f" ({len(cell_text)} characters)")
if LIMIT is not None and spent > LIMIT:
    fail(f"the paste took {spent:.2f} s of the UI thread's CPU (at most {LIMIT} s)")
print("ok: 512 cells of 24 KB pasted and settled; their accessible texts bounded")
