#!/usr/bin/env bash
# A window made short: the window keeps a sensible minimum size, and a toolbar menu opened in
# it never covers its own button, so pressing the button again closes the menu instead of
# running the item that lay under it (File twice added a sheet, Format twice formatted A1).
# Usage: window_short_window.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"
xdotool type "1"
xdotool key Return

xdotool windowsize --sync "$window" 1000 230 || true
"$x_window" settled "$window" 30
read -r width height < <(xdotool getwindowgeometry --shell "$window" |
  awk -F= '/^WIDTH/ {w=$2} /^HEIGHT/ {h=$2} END {print w, h}')
if [ "$height" -lt 360 ]; then
  echo "the window is $width x $height, below its minimum height of 360"
  exit 1
fi

# The File and Format buttons, each pressed twice, half a second apart (no double click).
for x in 30 110; do
  xdotool mousemove --window "$window" $x 22 click 1
  sleep 0.5
  xdotool mousemove --window "$window" $x 22 click 1
  sleep 0.5
done
# A2 by the name box, so no press of the grid is involved.
xdotool key ctrl+g
xdotool type "A2"
xdotool key Return
xdotool type "2"
xdotool key Return
wait_until 20 "A1 and A2 saved, one sheet and no formats" "$check" cells "$workbook" A1 1 A2 2
