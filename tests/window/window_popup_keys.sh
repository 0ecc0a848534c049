#!/usr/bin/env bash
# Keys pressed while the File or Format menu, the document settings or the tab menu is open go
# to it or do nothing: typed text (which comes through the input method), Page Up and Down,
# Delete, Backspace and F2 never move the active cell or change a cell behind it. A letter
# moves to the popup's next item that starts with it, and Return runs that item.
# Usage: window_popup_keys.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 check=$2 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"

# The 1280 x 800 window's toolbar: File, Format, "Σ Sum" and "Doc settings", each at its middle.
toolbar_y=22
file_x=30 format_x=110 settings_x=300

# The helpers give words for one xdotool line: `key` goes on to the next command after its
# keys, where `type` would end the line.
# opener POPUP: what opens the popup.
opener() {
  case $1 in
    file) echo "mousemove --window $window $file_x $toolbar_y click 1" ;;
    format) echo "mousemove --window $window $format_x $toolbar_y click 1" ;;
    settings) echo "mousemove --window $window $settings_x $toolbar_y click 1" ;;
    tab) echo "key Menu" ;;
  esac
}
# spell TEXT: each character of TEXT as its own key, typed as a user types it.
spell() {
  echo "$1" | sed 's/./& /g'
}
# go_to CELL: the name box by its shortcut.
go_to() {
  echo "key ctrl+g $(spell "$1") Return"
}

# Each case has two rows of its own: A holds 1 and is active when the popup opens; after Escape,
# Right and the row's number typed into B show where the active cell was. (Numbers, as typed
# text would carry a format the check refuses.)
row=20
expected=()
for popup in file format settings tab; do
  for key in Page_Up Page_Down d Q 7 Delete BackSpace F2; do
    # shellcheck disable=SC2046
    xdotool $(go_to "A$row") key 1 Return $(go_to "A$row") \
      $(opener $popup) key "$key" Escape Right $(spell "$row") Return
    expected+=("A$row" 1 "B$row" "$row")
    row=$((row + 2))
  done
done
wait_until 60 "every cell as typed, none changed behind a popup" \
  "$check" cells "$workbook" "${expected[@]}"

# A1 holds 5; the Menu key, then "d" as a user tries a letter to reach Delete: it reaches
# Duplicate, the first Return duplicates the sheet and the others move the active cell. On the
# copy the Format menu's "p" reaches Percent, which Return applies to A1.
# shellcheck disable=SC2046
xdotool $(go_to A1) key 5 Return $(go_to A1) key Menu d Return Return Return \
  $(go_to A1) $(opener format) key p Return
listed() {
  "$check" list "$workbook" >"$root/list.txt" || return 1
  if grep -qx "sheets 2" "$root/list.txt" && grep -qx "Sheet1 A1 5" "$root/list.txt" &&
    [ "$(grep -c " A1 5$" "$root/list.txt")" -eq 2 ] &&
    [ "$(grep -c " format " "$root/list.txt")" -eq 1 ] &&
    grep -q " A1 format 3$" "$root/list.txt" && ! grep -qx "Sheet1 A1 format 3" "$root/list.txt"; then
    return 0
  fi
  cat "$root/list.txt"
  return 1
}
wait_until 30 "the duplicated sheet with A1 as Percent" listed
