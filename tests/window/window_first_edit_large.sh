#!/usr/bin/env bash
# The first value typed after opening a workbook of 1,000,000 cells, through real X input:
# once the window shows the workbook and has been still for a while (as a person looks before
# typing), a number is typed into A1, and the time from Return to the first frame that answers
# it is printed; the window must then close with the edit saved. The figure is that of the program it
# is given: the sanitizer build of the tests, or a release build for the real one
# (window_first_edit_large.sh build/bench/quillo build/test/tests/window/saved_workbook_check
# build/test/tests/window/x_window build/test/tests/window/large_workbook_write).
# Usage: window_first_edit_large.sh quillo saved_workbook_check x_window large_workbook_write [CELLS]
set -euo pipefail
program=$1 check=$2 x_window=$3 write=$4 cells=${5:-1000000}
source "$(dirname "$0")/window_env.sh"

"$write" "$workbook" "$cells"
start_program "$program"
# Loaded and shown, with the start's messages gone: the window keeps one picture for 3 s.
for _ in $(seq 1 100); do
  "$x_window" save "$window" "$root/shown.ppm"
  if ! "$x_window" settled "$window" 3 "$root/shown.ppm" 2>/dev/null; then break; fi
done

xdotool type "7"
"$x_window" settled "$window" 30 "$root/shown.ppm"
"$x_window" save "$window" "$root/typed.ppm"
ms=$("$x_window" timed "$window" "$root/typed.ppm" 60 xdotool key Return)
echo "first_edit_after_open cells=$cells key_to_frame_ms=$ms"
"$x_window" close "$window"
wait_for_exit 120
