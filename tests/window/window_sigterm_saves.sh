#!/usr/bin/env bash
# SIGTERM while saves are in flight: numbers are typed down column A as fast as X delivers them,
# the program is told to end once the file holds some of them, and it must end cleanly within
# its drain time, leaving a file that loads and holds a prefix of what was typed (never a gap,
# never less than a save had already published).
# Usage: window_sigterm_saves.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"

# One xdotool run presses every key: each number digit by digit, then Return. (A newline in
# `xdotool type` arrives as Linefeed, and `type` would swallow any command after it.)
strokes=()
for i in $(seq 1 400); do
  for ((d = 0; d < ${#i}; d++)); do strokes+=("${i:d:1}"); done
  strokes+=(Return)
done
xdotool key --delay 2 "${strokes[@]}" &
typist=$!

at_least_ten() {
  local k
  k=$("$check" column "$workbook") && [ "$k" -ge 10 ]
}
wait_until 60 "ten typed cells to be saved" at_least_ten
seen=$("$check" column "$workbook")
kill -TERM "$program_pid"
wait_for_exit 20
kill "$typist" 2>/dev/null || true
wait "$typist" 2>/dev/null || true

final=$("$check" column "$workbook")
if [ "$final" -lt "$seen" ]; then
  echo "the file went back from $seen typed cells to $final"; exit 1
fi
echo "SIGTERM after $seen saved cells; $final on disk at exit"
