#!/usr/bin/env bash
# The mouse wheel over the grid: a turn down shows later rows, a turn up brings the first rows
# back, and Shift turns the wheel sideways onto the columns. Each time the cell at the same
# point under the column headers is clicked and typed into; the saved workbook tells which
# cell was there.
# Usage: window_wheel_scrolls.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"

# 6 pixels into the first visible row and the first visible column (the cells start at
# (56, 112): a row header 56 wide, toolbar, formula row and column headers 112 high). A wheel
# step scrolls 48 pixels: rows are 26 high, columns 108 wide.
point="60 118"
type_at_point() {
  xdotool mousemove --window "$window" $point click 1
  xdotool type "$1"
  xdotool key Return
}

xdotool mousemove --window "$window" 400 400 click 5 click 5   # 96 px down: row 4 at the top
type_at_point 11
xdotool mousemove --window "$window" 400 400 click 4 click 4   # back to row 1
type_at_point 22
xdotool mousemove --window "$window" 400 400 keydown shift click 5 click 5 click 5 keyup shift
type_at_point 33                                               # 144 px right: column B
wait_until 20 "the three typed cells to be saved" \
  "$check" cells "$workbook" A4 11 A1 22 B1 33
