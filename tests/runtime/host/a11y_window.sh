#!/usr/bin/env bash
# Starts a program in a virtual X display with a private session bus and the accessibility bus,
# on a temporary data folder, and has READER (a Python script beside this one) read its window
# and drive it as a screen reader does. The reader's status is the test's; 77 means skipped.
# Usage: a11y_window.sh PATH/TO/PROGRAM READER
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
reader=$here/$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime"

export HOME=$root/home XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config \
  XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/runtime GSETTINGS_BACKEND=memory \
  GDK_BACKEND=x11 GSK_RENDERER=cairo
unset GTK_A11Y NO_AT_BRIDGE

cat > "$root/session" <<'INNER'
set -euo pipefail
program=$1 reader=$2
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
"$program" &
pid=$!
finish() {
  kill -TERM $pid 2>/dev/null || true
  timeout 10 tail --pid=$pid -f /dev/null || kill -9 $pid 2>/dev/null || true
  kill $bus 2>/dev/null || true
}
trap finish EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillo$' | head -n 1)
[ -n "$window" ] || { echo "no window appeared"; exit 1; }
xdotool windowfocus --sync "$window"
status=0
/usr/bin/python3 "$reader" || status=$?
exit $status
INNER
status=0
xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- \
  bash "$root/session" "$program" "$reader" || status=$?
exit $status
