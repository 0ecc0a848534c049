#!/usr/bin/env bash
# Two programs started on an empty data folder (two first starts) each begin a workbook; an edit
# in each must be on disk once both have ended, whichever saved first.
# Usage: window_two_first_starts.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"
first_pid=$program_pid first=$window
"$program" 2>"$root/second.log" &
second_pid=$!
stop_second() {
  if [ -n "$second_pid" ] && kill -0 "$second_pid" 2>/dev/null; then kill -9 "$second_pid"; fi
}
trap 'stop_second; cleanup' EXIT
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

type_into() {
  local target=$1 column=$2 text=$3
  timeout 10 xdotool windowactivate --sync "$target" 2>/dev/null ||
    timeout 10 xdotool windowfocus --sync "$target"
  "$x_window" settled "$target" 30
  xdotool key Home Up
  for ((c = 0; c < column; c++)); do xdotool key Right; done
  xdotool type "$text"
  xdotool key Return
}
type_into "$first" 0 111
wait_until 30 "the first edit to be saved" "$check" has "$workbook" A1 111
type_into "$second" 1 222
wait_until 30 "the second edit to be saved" "$check" has "$workbook" B1 222

"$x_window" close "$second"
if ! timeout 60 tail --pid="$second_pid" -f /dev/null; then echo "the second program did not end"; exit 1; fi
second_status=0
wait "$second_pid" || second_status=$?
second_pid=
if [ $second_status -ne 0 ]; then echo "second exit status $second_status"; cat "$root/second.log"; exit 1; fi
program_pid=$first_pid
"$x_window" close "$first"
wait_for_exit 60
"$check" has "$workbook" A1 111
"$check" has "$workbook" B1 222
echo "two first starts, both edits on disk: $("$check" list "$workbook" | tr '\n' ';')"
