#!/usr/bin/env bash
# Starts the program in a virtual X display on a temporary data folder, waits for its window,
# asks it to end as a desktop session would (SIGTERM), and checks that it ended cleanly.
# Usage: window_smoke.sh PATH/TO/quillo PATH/TO/saved_workbook_check PATH/TO/x_window
set -euo pipefail
program=$1 x_window=$3
source "$(dirname "$0")/window_env.sh"

start_program "$program"
kill -TERM "$program_pid"
wait_for_exit 10
