#!/usr/bin/env bash
# Another program owns the clipboard and sends its text only seconds after it is asked for, as
# a slow owner or a large text does: Control+V waits for it, however long, and pastes it then.
# Usage: window_slow_clipboard.sh PATH/TO/quillo PATH/TO/saved_workbook_check
#        PATH/TO/x_window PATH/TO/slow_clipboard_owner
set -euo pipefail
program=$1 check=$2 x_window=$3 owner=$4
source "$(dirname "$0")/window_env.sh"

start_program "$program"
"$owner" 4242 2.5 60 >"$root/owner.out" &
owner_pid=$!
wait_until 10 "the other program to own the clipboard" grep -q owner "$root/owner.out"
xdotool key ctrl+v
wait_until 30 "the slow clipboard's text pasted into A1" "$check" cells "$workbook" A1 4242
kill "$owner_pid" 2>/dev/null || true
kill -TERM "$program_pid"
wait_for_exit 20
"$check" cells "$workbook" A1 4242
echo "a clipboard that answered after 2.5 s was pasted"
