#!/usr/bin/env bash
# While a close waits for a save that cannot end (another process holds the save lock), the
# window stays drawn and its status line goes on saying why and how to leave, as a screen reader
# reads it, for the whole wait; a second close then ends the program with a non-zero status and
# a line on stderr that names the cause.
# Usage: window_close_wait_says_why.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
here=$(cd "$(dirname "$0")" && pwd)
# A private session bus, for the accessibility bus it carries.
if [ -z "${QUILLO_CLOSE_WAIT_SESSION:-}" ]; then
  export QUILLO_CLOSE_WAIT_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi
source "$here/window_env.sh"
unset GTK_A11Y NO_AT_BRIDGE

lock=$(dirname "$workbook")/.workbook.automerge.lock
bus_pid= holder=
stop_helpers() {
  if [ -n "$holder" ]; then kill -- "-$holder" 2>/dev/null || true; fi
  if [ -n "$bus_pid" ]; then kill -9 -- "-$bus_pid" 2>/dev/null || true; fi
}
trap 'stop_helpers; cleanup' EXIT
# In a process group of its own, with its output in a file: the bus daemon it starts must not
# outlive the test holding the test runner's output open.
setsid /usr/libexec/at-spi-bus-launcher --launch-immediately >"$root/bus.log" 2>&1 &
bus_pid=$!

"$check" make "$workbook" 10
start_program "$program"
# Another process holds the save lock, as one stopped in the middle of its save does; in a
# group of its own, so that the sleep under flock ends with it.
setsid flock "$lock" sleep 300 >/dev/null 2>&1 &
holder=$!
sleep 0.5
xdotool key Right Right
xdotool type 999
xdotool key Return
# The save's own word that it waits for the lock has faded: the window as it is without a pill.
sleep 6
"$x_window" settled "$window" 10
"$x_window" save "$window" "$root/before.ppm"
"$x_window" close "$window"

/usr/bin/python3 "$here/close_wait_over_the_bus.py" appears 30
"$x_window" settled "$window" 10
"$x_window" save "$window" "$root/waiting.ppm"
# Well past the time a status message shows for, and through several tries at the lock.
/usr/bin/python3 "$here/close_wait_over_the_bus.py" stays 8
if ! kill -0 "$program_pid" 2>/dev/null; then
  echo "the close ended while another process held the save lock"; cat "$root/program.log"; exit 1
fi
# Still the picture of the moment the reason appeared, not the window without its pill.
if ! "$x_window" same "$window" "$root/waiting.ppm" 5 ||
  "$x_window" same "$window" "$root/before.ppm" 1; then
  cp "$root/waiting.ppm" "$PWD/window_close_wait_says_why-waiting.ppm" || true
  "$x_window" save "$window" "$PWD/window_close_wait_says_why-later.ppm" || true
  echo "the window no longer showed why the close waits"; exit 1
fi

"$x_window" close "$window"
if ! timeout 30 tail --pid="$program_pid" -f /dev/null; then
  echo "a second close request did not end the program"; exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=
if [ $status -eq 0 ]; then echo "a close cut short exited with status 0"; exit 1; fi
said="changes were not saved: another Quillo holds the workbook's save lock"
if ! grep -qF "$said" "$root/program.log"; then
  echo "a close cut short did not name the lock on stderr:"; cat "$root/program.log"; exit 1
fi
echo "the close said why it waited for as long as it did; cut short, it named the cause (status $status)"
