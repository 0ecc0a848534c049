#!/usr/bin/env bash
# Opening a saved 1,000,000-cell workbook (PEER_OPEN_CELLS) and holding it: this program from its
# own workbook file to the first painted frame with data (bench_workbook_open), and the peers
# loading the same workbook written as ODS (LibreOffice) and XLSX (Gnumeric): time and peak RSS,
# measured in the same run so that the figures compare.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/bench/peers"
bin="$root/build/bench/bench"
cells=${PEER_OPEN_CELLS:-1000000}
python=/usr/bin/python3  # the distribution's, which has the uno and gi modules
limit=${PEER_STEP_TIMEOUT:-300}
for exe in bench_workbook_open workbook_open_driver; do
  [ -x "$bin/$exe" ] || { echo "open peers: build the benchmarks first ($exe)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/workbook_open_driver" ods "$cells" "$work/workbook.ods"
"$bin/workbook_open_driver" xlsx "$cells" "$work/workbook.xlsx"
"$bin/bench_workbook_open" --benchmark_filter="BM_OpenWorkbookToFirstFrame/$cells/"
cd "$here"
for run in "libreoffice workbook.ods" "gnumeric workbook.xlsx"; do
  read -r peer file <<<"$run"
  timeout "$limit" "$python" open_peers.py "$peer" "$work/$file" "$cells" ||
    echo "open peers: $peer did not open the workbook within $limit s (status $?)"
done
