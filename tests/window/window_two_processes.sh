#!/usr/bin/env bash
# Two windows on one workbook: a second program starts on the same data folder while the first
# runs, and edits alternate between them, each saved before the next. Every save that finds the
# file written by the other window merges it first, so the file always holds every edit; the
# window that saved last holds them too, which its own last save after the other has ended
# shows.
# Usage: window_two_processes.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"
first_pid=$program_pid first=$window

second_pid=
stop_second() {
  if [ -n "$second_pid" ] && kill -0 "$second_pid" 2>/dev/null; then kill -9 "$second_pid"; fi
}
trap 'stop_second; cleanup' EXIT

# type_into WINDOW COLUMN ROW TEXT: gives WINDOW the keyboard, goes to A1 (Home, then Up past the
# top), then to the cell (0-based COLUMN and ROW) with the arrows, and types TEXT with Return.
type_into() {
  local target=$1 column=$2 row=$3 text=$4
  timeout 10 xdotool windowactivate --sync "$target" 2>/dev/null ||
    timeout 10 xdotool windowfocus --sync "$target"
  "$x_window" settled "$target" 30
  xdotool key Home $(printf 'Up %.0s' $(seq 1 20))
  for ((c = 0; c < column; c++)); do xdotool key Right; done
  for ((r = 0; r < row; r++)); do xdotool key Down; done
  xdotool type "$text"
  xdotool key Return
}

expected=()
edit() {
  local target=$1 column=$2 row=$3 text=$4
  local letter
  letter=$(printf "\\x$(printf %x $((65 + column)))")
  type_into "$target" "$column" "$row" "$text"
  expected+=("$letter$((row + 1))" "$text")
  wait_until 30 "$letter$((row + 1)) to be saved with every earlier edit" \
    "$check" cells "$workbook" "${expected[@]}"
}

edit "$first" 0 0 101

# The second program loads what the first saved.
"$program" 2>"$root/second.log" &
second_pid=$!
second=
for _ in $(seq 1 300); do
  for w in $(xdotool search --onlyvisible --name '^Quillo$' 2>/dev/null); do
    [ "$w" != "$first" ] && second=$w
  done
  [ -n "$second" ] && break
  sleep 0.1
done
if [ -z "$second" ]; then echo "no second window appeared"; cat "$root/second.log"; exit 1; fi
"$x_window" settled "$second" 30

# Ten edits, alternating, each saved by its own window over the file the other one wrote.
edit "$second" 1 0 201
for i in $(seq 1 10); do
  if ((i % 2 == 1)); then
    edit "$first" 0 "$i" "$((101 + i))"
  else
    edit "$second" 1 "$i" "$((201 + i))"
  fi
done

# The second window ends; the first, which saved last, saves once more on its own file: what it
# writes comes from its own document, which must hold the second window's edits.
kill -TERM "$second_pid"
if ! timeout 20 tail --pid="$second_pid" -f /dev/null; then echo "the second program did not end"; exit 1; fi
second_status=0
wait "$second_pid" || second_status=$?
second_pid=
if [ $second_status -ne 0 ]; then echo "second exit status $second_status"; cat "$root/second.log"; exit 1; fi
edit "$first" 2 0 301

program_pid=$first_pid window=$first
"$x_window" close "$first"
wait_for_exit 20
"$check" cells "$workbook" "${expected[@]}"
echo "two windows, $(( ${#expected[@]} / 2 )) edits, all on disk"
