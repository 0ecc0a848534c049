#!/usr/bin/env bash
# A workbook of 64 sheets: the tab strip scrolls (wheel, back and forward buttons) and keeps
# "+" and the active tab in view, so every sheet can be reached by pointer.
# Usage: window_many_tabs.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"

# In the 1280 x 800 window: File and its "New sheet" row; the tab band's buttons sit at its
# right end (back, forward, "+"), and its first tab starts 8 pixels in.
tab_y=782
plus_x=1256 back_x=1184 forward_x=1220 first_tab_x=30
for _ in $(seq 62); do
  xdotool mousemove --window "$window" 30 22 click 1 mousemove --window "$window" 60 71 click 1
done
# The 64th sheet by "+", which stays on screen; the new sheet is active.
xdotool mousemove --window "$window" $plus_x $tab_y click 1
xdotool type "last"
xdotool key Return
# The wheel over the tabs scrolls back to the first.
xdotool mousemove --window "$window" 600 $tab_y
for _ in $(seq 70); do xdotool click 4; done
xdotool mousemove --window "$window" $first_tab_x $tab_y click 1
xdotool type "first"
xdotool key Return
# The forward button scrolls to the end.
xdotool mousemove --window "$window" $back_x $tab_y click 1
for _ in $(seq 70); do xdotool mousemove --window "$window" $forward_x $tab_y click 1; done
xdotool mousemove --window "$window" $first_tab_x $tab_y click 1
xdotool type "end"
xdotool key Return

listed() {
  "$check" list "$workbook" >"$root/list.txt" || return 1
  if grep -qx "sheets 64" "$root/list.txt" && grep -qx "Sheet64 A1 last" "$root/list.txt" &&
    grep -qx "Sheet1 A1 first" "$root/list.txt" && grep -q " A1 end$" "$root/list.txt"; then
    return 0
  fi
  grep -v " format " "$root/list.txt"
  return 1
}
wait_until 60 "64 sheets with last, first and end saved" listed
# The run shown at the end holds the last sheets.
end_sheet=$(awk '$3 == "end" {sub("Sheet", "", $1); print $1}' "$root/list.txt")
if [ "$end_sheet" -lt 40 ]; then
  echo "the first tab shown at the end of the strip is Sheet$end_sheet"
  exit 1
fi
