#!/usr/bin/env bash
# Starts the program in a virtual X display on a temporary data folder, waits for its window,
# asks it to end as a desktop session would (SIGTERM), and checks that it ended cleanly.
# Usage: window_smoke.sh PATH/TO/quillo
set -euo pipefail
program=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime"

export HOME=$root/home XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config \
  XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/runtime GSETTINGS_BACKEND=memory \
  GDK_BACKEND=x11 GSK_RENDERER=cairo NO_AT_BRIDGE=1

cat > "$root/session" <<'INNER'
set -euo pipefail
"$1" &
pid=$!
if ! timeout 20 xdotool search --sync --onlyvisible --name '^Quillo$' >/dev/null; then
  echo "no window appeared"; kill -9 $pid; exit 1
fi
kill -TERM $pid
status=0
timeout 10 tail --pid=$pid -f /dev/null || { echo "did not end after SIGTERM"; kill -9 $pid; exit 1; }
wait $pid || status=$?
[ $status -eq 0 ] || { echo "exit status $status"; exit 1; }
INNER
xvfb-run -a -s "-screen 0 1400x900x24" bash "$root/session" "$program"
