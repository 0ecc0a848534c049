#!/usr/bin/env bash
# While the program runs, another process puts an older save of the workbook in place; the
# program is then closed without a further edit. The close notices that the file is not the one
# it wrote and saves again, merged: nothing typed is lost.
# Usage: window_file_replaced_before_close.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"
xdotool type 1
xdotool key Return
wait_until 30 "A1 to be saved" "$check" cells "$workbook" A1 1
cp "$workbook" "$root/older.automerge"
xdotool type 2
xdotool key Return
wait_until 30 "A2 to be saved" "$check" cells "$workbook" A1 1 A2 2
# Another process's rename puts the older file in place.
cp "$root/older.automerge" "$workbook.other"
mv "$workbook.other" "$workbook"
"$x_window" close "$window"
wait_for_exit 60
"$check" cells "$workbook" A1 1 A2 2
echo "the replaced file was saved again at close"
