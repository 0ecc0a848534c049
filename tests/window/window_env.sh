# Sourced by the window scripts. Runs the calling script again inside a virtual X display, then
# gives it a world of its own: a temporary home, XDG folders and data folder, settings kept in
# memory and one pinned font, so nothing of the machine's desktop changes a run.
#
# Afterwards: $root (removed at exit), $workbook (where the program saves), and the helpers
# start_program, wait_for_exit and wait_until below.

if [ -z "${QUILLO_WINDOW_DISPLAY:-}" ]; then
  export QUILLO_WINDOW_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1400x900x24" bash "$0" "$@"
fi

root=$(mktemp -d)
program_pid=
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then kill -9 "$program_pid"; fi
  rm -rf "$root"
}
trap cleanup EXIT
mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/runtime" "$root/fonts"
chmod 700 "$root/runtime"

# Only DejaVu Sans (and its bold and mono faces) exists for this run.
for face in DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansMono.ttf; do
  ln -s "/usr/share/fonts/truetype/dejavu/$face" "$root/fonts/$face"
done
cat > "$root/fonts.conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$root/fonts</dir>
  <cachedir>$root/cache/fontconfig</cachedir>
</fontconfig>
FONTS

export HOME=$root/home XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config \
  XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/runtime GSETTINGS_BACKEND=memory \
  GDK_BACKEND=x11 GSK_RENDERER=cairo NO_AT_BRIDGE=1 FONTCONFIG_FILE=$root/fonts.conf
workbook=$XDG_DATA_HOME/zarn/quillo/workbook.automerge

# start_program PROGRAM: starts it in the background ($program_pid), waits for its window to
# be mapped ($window), gives it the keyboard and waits for its first frames to settle.
start_program() {
  "$1" 2>"$root/program.log" &
  program_pid=$!
  if ! window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillo$' | head -n 1) ||
    [ -z "$window" ]; then
    echo "no window appeared"; cat "$root/program.log"; exit 1
  fi
  timeout 10 xdotool windowfocus --sync "$window"
  "$x_window" settled "$window" 30
}

# wait_for_exit SECONDS: the program must end within SECONDS with status 0.
wait_for_exit() {
  if ! timeout "$1" tail --pid="$program_pid" -f /dev/null; then
    echo "the program did not end within $1 s"; exit 1
  fi
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  if [ $status -ne 0 ]; then
    echo "exit status $status"; cat "$root/program.log"; exit 1
  fi
}

# wait_until SECONDS WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds; after SECONDS
# runs it once more with its complaint shown, and fails.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  if "$@"; then return 0; fi
  echo "timed out after $seconds s waiting for $what"
  # What the window showed then, kept beside the test's build folder.
  local picture
  picture=$PWD/$(basename "$0" .sh)-failure.ppm
  if [ -n "${window:-}" ] && "$x_window" save "$window" "$picture" 2>/dev/null; then
    echo "the window at that moment: $picture"
  fi
  exit 1
}
