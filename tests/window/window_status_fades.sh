#!/usr/bin/env bash
# A status message shows in a pill that fades; once it has faded the window is exactly as it
# was before the message, with no faint copy of the pill left behind.
# Usage: window_status_fades.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"
# The start's own message shows for about two seconds.
sleep 3
"$x_window" save "$window" "$root/before.ppm"
# Fill down on one cell refuses with a message and changes nothing else.
xdotool key ctrl+d
"$x_window" settled "$window" 10 "$root/before.ppm"
if ! "$x_window" same "$window" "$root/before.ppm" 10; then
  cp "$root/before.ppm" "$PWD/window_status_fades-before.ppm" || true
  "$x_window" save "$window" "$PWD/window_status_fades-after.ppm" || true
  echo "the window did not return to its picture before the message"
  exit 1
fi
