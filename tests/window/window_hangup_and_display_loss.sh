#!/usr/bin/env bash
# The program is ended without a close: first by SIGHUP (a closed terminal or session), then by
# the X server dying under it. Each time it must drain as a close does, saving what was typed
# just before, and end with status 0.
# Usage: window_hangup_and_display_loss.sh PATH/TO/quillo PATH/TO/saved_workbook_check
#        PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"
xdotool type "101"
xdotool key Return
# The keys have arrived once the picture stops changing; the save may not have run yet.
"$x_window" settled "$window" 30
kill -HUP "$program_pid"
wait_for_exit 20
"$check" cells "$workbook" A1 101

# A display of its own for the second run, so that the X server can die under the program
# while this script's own display lives on.
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$root/display" 2>"$root/xvfb.log" &
xvfb=$!
wait_until 10 "the second display to start" test -s "$root/display"
export DISPLAY=:$(cat "$root/display")
start_program "$program"
xdotool key Down
xdotool type "202"
xdotool key Return
"$x_window" settled "$window" 30
kill -KILL "$xvfb"
wait "$xvfb" 2>/dev/null || true
window=
wait_for_exit 20
"$check" cells "$workbook" A1 101 A2 202
echo "SIGHUP and the loss of the display both kept the last edit"
