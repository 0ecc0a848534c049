#!/usr/bin/env bash
# Text still in the cell's editor or the sheet-tab rename editor when the program is asked to
# end is kept as Return would keep it: after a close of the window, SIGTERM and SIGHUP alike it
# is in the saved workbook. A name the program refuses keeps the window open on a close; SIGTERM
# then ends it with the refusal on stderr and a non-zero status.
# Usage: window_close_keeps_typed_text.sh PATH/TO/quillo PATH/TO/saved_workbook_check
#        PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

# type_unfinished KEYS... TEXT: moves with KEYS, types TEXT without Return and waits until the
# window shows it.
type_unfinished() {
  local text=${*: -1}
  "$x_window" save "$window" "$root/before.ppm"
  if [ $# -gt 1 ]; then xdotool key "${@:1:$#-1}"; fi
  xdotool type "$text"
  "$x_window" settled "$window" 30 "$root/before.ppm"
}

# rename_unfinished NAME: opens the first sheet's rename editor from the keyboard and types NAME
# over the old name, without Return.
rename_unfinished() {
  "$x_window" save "$window" "$root/before.ppm"
  xdotool key shift+F10
  "$x_window" settled "$window" 30 "$root/before.ppm"
  type_unfinished Return "$1"
}

start_program "$program"
type_unfinished Right Right 9876
"$x_window" close "$window"
wait_for_exit 30
"$check" cells "$workbook" C1 9876

start_program "$program"
type_unfinished Right Right Down 5432
kill -TERM "$program_pid"
wait_for_exit 30
"$check" cells "$workbook" C1 9876 C2 5432

start_program "$program"
type_unfinished Right Right Down Down 2468
kill -HUP "$program_pid"
wait_for_exit 30
"$check" cells "$workbook" C1 9876 C2 5432 C3 2468

start_program "$program"
rename_unfinished Budget
"$x_window" close "$window"
wait_for_exit 30
"$check" list "$workbook" >"$root/list"
if [ "$(head -n 2 "$root/list")" != "$(printf 'sheets 1\nBudget C1 9876')" ]; then
  echo "the typed sheet name was not saved:"; cat "$root/list"; exit 1
fi

# A sheet name of 101 characters is refused.
long=$(printf 'x%.0s' $(seq 1 101))
start_program "$program"
rename_unfinished "$long"
"$x_window" save "$window" "$root/before.ppm"
"$x_window" close "$window"
"$x_window" settled "$window" 30 "$root/before.ppm" || true
if ! kill -0 "$program_pid" 2>/dev/null; then
  echo "a close ended the program with a refused name in the rename editor"
  cat "$root/program.log"; exit 1
fi
kill -TERM "$program_pid"
if ! timeout 30 tail --pid="$program_pid" -f /dev/null; then
  echo "SIGTERM did not end the program"; exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=
if [ $status -eq 0 ]; then echo "a refused name ended the program with status 0"; exit 1; fi
if ! grep -q "the name typed for sheet Budget was not kept: Rename refused" "$root/program.log"
then
  echo "the refusal was not said on stderr:"; cat "$root/program.log"; exit 1
fi
"$check" list "$workbook" >"$root/list"
grep -q "^Budget C1 9876$" "$root/list"
echo "typed text was kept by a close, SIGTERM and SIGHUP; a refused name was said (status $status)"
