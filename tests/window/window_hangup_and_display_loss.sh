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

start_program "$program"
xdotool key Down
xdotool type "202"
xdotool key Return
"$x_window" settled "$window" 30
# The virtual display this script runs in is the X server's only client but for the program:
# end it, as a crashed desktop session would.
xvfb=$(pgrep -P "$PPID" -x Xvfb)
if [ -z "$xvfb" ]; then echo "no Xvfb found beside this script"; exit 1; fi
kill -KILL "$xvfb"
window=
wait_for_exit 20
"$check" cells "$workbook" A1 101 A2 202
echo "SIGHUP and the loss of the display both kept the last edit"
