#!/usr/bin/env bash
# Another program reads a copy of 1 MiB, more than the display sends in one piece: it gets all
# of it, as often as it asks, and the window keeps answering keys meanwhile. The text reaches
# the cells by a paste of another program's clipboard; each xclip read has a time limit, since
# a window stuck in the transfer would leave the reader waiting for ever. A small copy, the
# formats offered and the paste of our own copy are checked on the way.
# Usage: window_large_copy_read.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

# 32 lines of 32768 letters (the most one cell takes), each starting one letter further on than
# the line above; no line feed after the last.
/usr/bin/python3 - "$root/large.txt" <<'PY'
import string, sys
letters = string.ascii_lowercase
lines = [(letters[i % 26:] + letters[:i % 26]) * 1261 for i in range(32)]
lines = [line[:32768] for line in lines]
with open(sys.argv[1], "w") as out:
    out.write("\n".join(lines))
PY
last_line=$(tail -n 1 "$root/large.txt")

read_clipboard() {  # read_clipboard FILE [TARGET]
  timeout 20 xclip -selection clipboard -o ${2:+-t "$2"} >"$1"
}
ours_offered() {
  xclip -selection clipboard -o -t TARGETS | grep -qx 'text/plain;charset=utf-8'
}

start_program "$program"
xclip -selection clipboard -i "$root/large.txt"
xdotool key ctrl+v
wait_until 60 "the 1 MiB paste into A1:A32 to be saved" "$check" has "$workbook" A32 "$last_line"

# The paste selected A1:A32, the cursor on A32.
xdotool key ctrl+c
wait_until 20 "the window to own the clipboard" ours_offered
xclip -selection clipboard -o -t TARGETS >"$root/targets"
for target in UTF8_STRING STRING 'text/plain;charset=utf-8' text/plain; do
  grep -qx "$target" "$root/targets" || { echo "$target is not offered"; exit 1; }
done

for read in 1 2 3; do
  if ! read_clipboard "$root/read$read.txt"; then echo "read $read did not end"; exit 1; fi
  cmp "$root/large.txt" "$root/read$read.txt"
done
read_clipboard "$root/read-utf8.txt" UTF8_STRING
cmp "$root/large.txt" "$root/read-utf8.txt"

# A read and a typed cell at once: B32 gets its text while the copy is read.
read_clipboard "$root/read-during.txt" &
reader_pid=$!
xdotool key Right
xdotool type "typed during the read"
xdotool key Return
if ! wait "$reader_pid"; then echo "the read during typing did not end"; exit 1; fi
cmp "$root/large.txt" "$root/read-during.txt"
wait_until 20 "B32 typed during the read to be saved" \
  "$check" has "$workbook" B32 "typed during the read"

# A small copy, then its paste back into C32 from our own clipboard.
xdotool key Up ctrl+c
wait_until 20 "the small copy on the clipboard" \
  bash -c "[ \"\$(timeout 20 xclip -selection clipboard -o)\" = 'typed during the read' ]"
xdotool key Right ctrl+v
wait_until 20 "the paste into C32 to be saved" "$check" has "$workbook" C32 "typed during the read"

"$x_window" close "$window"
wait_for_exit 30
"$check" has "$workbook" A32 "$last_line"
echo "a 1 MiB copy was read whole four times while the window took keys"
