#!/usr/bin/env bash
# The shortcuts with Control and with Super, through real X key presses: go to a cell (G),
# fill down (D), copy (C) and paste (V). A key pressed with Control, Super or Alt is never typed
# into a cell: Super+G went to the input method first and typed "g", Alt+Q typed "q".
# Usage: window_shortcuts.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"

# go_to MODIFIER REFERENCE: the name box by the shortcut, then the reference.
go_to() {
  xdotool key "$1+g"
  xdotool type "$2"
  xdotool key Return
}

# modifier, the column typed into, the column pasted into, the value
runs=("ctrl B C 5" "super D E 6")
expected=()
for run in "${runs[@]}"; do
  read -r mod col paste value <<<"$run"
  go_to "$mod" "${col}2"
  xdotool type "$value"
  xdotool key Return
  go_to "$mod" "${col}2:${col}4"
  xdotool key "$mod+d"
  go_to "$mod" "${col}2"
  xdotool key "$mod+c"
  go_to "$mod" "${paste}2"
  xdotool key "$mod+v"
  expected+=("${col}2" "$value" "${col}3" "$value" "${col}4" "$value" "${paste}2" "$value")
  # The paste reads the clipboard on a later turn of the event loop; wait for it to land.
  wait_until 20 "the $mod run to be saved" "$check" cells "$workbook" "${expected[@]}"
done

# Alt with letters types nothing, with or without an edit open.
go_to ctrl F2
xdotool key alt+q alt+shift+w
xdotool type "7"
xdotool key alt+x Return
expected+=(F2 7)
wait_until 20 "F2 to be saved without Alt's letters" "$check" cells "$workbook" "${expected[@]}"
