#!/usr/bin/env bash
# A close of the window sent right after a file was picked in the import chooser (while the
# chooser may still be up) is honoured: the import is taken in and saved, then the program ends.
# Usage: window_close_after_import.sh PATH/TO/quillo PATH/TO/saved_workbook_check
#        PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

printf 'a,b\n1,2\n' >"$root/data.csv"
start_program "$program"
# The File menu's second item imports a CSV file.
"$x_window" save "$window" "$root/before.ppm"
xdotool mousemove --window "$window" 24 22 click 1
"$x_window" settled "$window" 30 "$root/before.ppm"
xdotool key Down Down Return
if ! chooser=$(timeout 30 xdotool search --sync --onlyvisible --name '^Import spreadsheet$' |
  head -n 1) || [ -z "$chooser" ]; then
  echo "no chooser appeared"; cat "$root/program.log"; exit 1
fi
timeout 10 xdotool windowfocus --sync "$chooser"
"$x_window" settled "$chooser" 30
xdotool type "$root/data.csv"
"$x_window" settled "$chooser" 30
xdotool key Return
"$x_window" close "$window"
wait_for_exit 60
"$check" list "$workbook" >"$root/list"
# The header row comes in as text (format kind 7).
cat >"$root/expected" <<'LIST'
sheets 2
data A1 a
data A2 1
data B1 b
data B2 2
data A1 format 7
data B1 format 7
LIST
if ! diff -u "$root/expected" "$root/list"; then
  echo "the saved workbook does not hold the import"; exit 1
fi
echo "a close right after the import chooser kept the import"
