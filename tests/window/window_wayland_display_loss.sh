#!/usr/bin/env bash
# The program on a Wayland compositor (weston without a screen) loses its display half a
# second after an edit: it must drain as a close does, keep the edit and end with status 0.
# The compositor offers no keyboard, so the edit is a toolbar button pressed over the
# accessibility bus.
# Usage: window_wayland_display_loss.sh PATH/TO/quillo PATH/TO/saved_workbook_check
set -euo pipefail
program=$1 check=$2
here=$(cd "$(dirname "$0")" && pwd)
# A private session bus, for the accessibility bus it carries.
if [ -z "${QUILLO_WAYLAND_SESSION:-}" ]; then
  export QUILLO_WAYLAND_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi

root=$(mktemp -d)
weston_pid= bus_pid= program_pid=
cleanup() {
  for pid in $program_pid $weston_pid; do kill -9 "$pid" 2>/dev/null || true; done
  if [ -n "$bus_pid" ]; then kill -9 -- "-$bus_pid" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT
mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime"
export HOME=$root/home XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config \
  XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/runtime GSETTINGS_BACKEND=memory \
  GDK_BACKEND=wayland GSK_RENDERER=cairo WAYLAND_DISPLAY=wayland-quillo
unset DISPLAY GTK_A11Y NO_AT_BRIDGE
workbook=$XDG_DATA_HOME/zarn/quillo/workbook.automerge

weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 --no-config \
  --log="$root/weston.log" &
weston_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || { echo "weston did not start"; cat "$root/weston.log"; exit 1; }
# In a process group of its own, with its output in a file: the bus daemon it starts must not
# outlive the test holding the test runner's output open.
setsid /usr/libexec/at-spi-bus-launcher --launch-immediately >"$root/bus.log" 2>&1 &
bus_pid=$!

"$program" 2>"$root/program.log" &
program_pid=$!
/usr/bin/python3 "$here/add_sheet_over_the_bus.py"
sleep 0.5
kill -KILL "$weston_pid"
wait "$weston_pid" 2>/dev/null || true
weston_pid=

if ! timeout 20 tail --pid="$program_pid" -f /dev/null; then
  echo "the program did not end within 20 s"; exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=
if [ $status -ne 0 ]; then
  echo "exit status $status"; cat "$root/program.log"; exit 1
fi
listing=$("$check" list "$workbook")
if ! grep -qx "sheets 2" <<<"$listing"; then
  echo "the added sheet is not in the file:"; echo "$listing"; exit 1
fi
echo "the loss of the Wayland display kept the last edit"
