#!/usr/bin/env bash
# A person's first minute with the window, through real X input: type a formula into B2, copy
# it, go to C3 through the command palette's go-to-cell, paste, and close the window. The saved
# workbook must then hold exactly those two cells. The paste only keeps the formula when the
# copy went through the system clipboard and came back as ours; a paste of the clipboard's
# plain text would have written its display text, "3".
# Usage: window_edit_session.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"

xdotool key Right Down
xdotool type "=1+2"
xdotool key Return
wait_until 20 "B2 to be saved" "$check" cells "$workbook" B2 "=1+2"

xdotool key Up ctrl+c
# The palette opens with go-to-cell first; Enter edits its argument (the active cell's name).
xdotool key ctrl+k Return ctrl+a
xdotool type "C3"
# The host runs the palette's command on the frame that closes the palette: wait for the window
# to change from this picture and then stay quiet.
"$x_window" save "$window" "$root/palette.ppm"
xdotool key Return
"$x_window" settled "$window" 30 "$root/palette.ppm"
xdotool key ctrl+v
wait_until 20 "the paste into C3 to be saved" "$check" cells "$workbook" B2 "=1+2" C3 "=1+2"

"$x_window" close "$window"
wait_for_exit 20
"$check" cells "$workbook" B2 "=1+2" C3 "=1+2"
