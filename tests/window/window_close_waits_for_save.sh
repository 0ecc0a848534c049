#!/usr/bin/env bash
# A close ends the program only once every change made before it is on disk, however long the
# save takes, with the window up; a second close request cuts the wait short and says so.
# A workbook of 300,000 cells is opened, edited and closed at once; then another process holds
# the save lock while the close waits; then the close is asked for twice.
# Usage: window_close_waits_for_save.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

"$check" make "$workbook" 150000
lock=$(dirname "$workbook")/.workbook.automerge.lock
holder=
# The holder may end on its own at any moment, so neither kill may fail the script; its sleep
# goes too, or it would live on after the test.
stop_holder() {
  if [ -z "$holder" ]; then return 0; fi
  pkill -P "$holder" 2>/dev/null || true
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  holder=
}
trap 'stop_holder; cleanup' EXIT

# type_at COLUMNS ROWS TEXT: from A1, moves right and down, types TEXT and Return.
type_at() {
  xdotool key ctrl+Home 2>/dev/null || true
  xdotool key Home $(printf 'Up %.0s' $(seq 1 5))
  for ((c = 0; c < $1; c++)); do xdotool key Right; done
  for ((r = 0; r < $2; r++)); do xdotool key Down; done
  xdotool type "$3"
  xdotool key Return
}

# An edit typed right after opening, and the window closed at once.
start_program "$program"
type_at 2 0 777
"$x_window" close "$window"
wait_for_exit 300
"$check" has "$workbook" C1 777

# Another process holds the save lock (a program stopped in the middle of its save): the close
# keeps waiting, the window still up, and saves once the lock is free.
start_program "$program"
flock "$lock" sleep 8 &
holder=$!
sleep 0.5
type_at 2 1 888
"$x_window" close "$window"
sleep 4
if ! kill -0 "$program_pid" 2>/dev/null; then
  echo "the close ended while another process held the save lock"; cat "$root/program.log"; exit 1
fi
wait_for_exit 120
"$check" has "$workbook" C2 888
wait "$holder" || true
holder=

# Closed twice while the lock is held: the program ends early, with a non-zero status and a line
# on stderr saying that changes were not saved.
start_program "$program"
flock "$lock" sleep 120 &
holder=$!
sleep 0.5
type_at 2 2 999
"$x_window" close "$window"
sleep 1.5
"$x_window" close "$window"
if ! timeout 30 tail --pid="$program_pid" -f /dev/null; then
  echo "a second close request did not end the program"; exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=
if [ $status -eq 0 ]; then echo "a close cut short exited with status 0"; exit 1; fi
if ! grep -q "changes were not saved" "$root/program.log"; then
  echo "a close cut short said nothing on stderr:"; cat "$root/program.log"; exit 1
fi
stop_holder
echo "the close waited for its saves; cut short, it said so (status $status)"
