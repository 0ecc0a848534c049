#!/usr/bin/env bash
# Recalculation workloads B1, B2, B4 (exact VLOOKUP), B5 (two-pair SUMIFS), B6 (mixed sheet) and
# B8 (whole-column aggregates) in this engine and in three peers, on the same generated sheets:
# peer_sheets writes each sheet with this engine's values, every peer builds it, its
# recalculation alone is timed, and every cell it computes is checked against ours.
#   HyperFormula 3.5 in Node (npm, into a temporary folder);
#   LibreOffice over UNO from /usr/bin/python3, one thread and threaded, temporary profile;
#   Gnumeric in-process through GObject introspection from /usr/bin/python3.
# Then one typed edit in the mixed sheet: ours from bench_refresh, HyperFormula's edit and read.
# Each peer's recalculation is bounded by PEER_STEP_TIMEOUT seconds (default 90);
# PEER_WORKLOADS picks some of the workloads. PEER_RUNS=N (default 3) runs every program measured
# here, ours and each peer alike, N times, in N rounds of one run of each, each run in a process
# of its own, and keeps each program's fastest run: on a machine whose CPUs differ in speed (a
# virtual CPU that shares its core with a busy neighbour), where one process lands would
# otherwise decide a pass. PEER_CPU=N runs every program on CPU N only.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/bench/peers"
bin="$root/build/bench/bench"
limit=${PEER_STEP_TIMEOUT:-90}
runs=${PEER_RUNS:-3}
hf_version=3.5.0
read -r -a workloads <<<"${PEER_WORKLOADS:-B1 B2 B4 B5 B6 B8}"
declare -A benchmark=([B1]=B1_Chain [B2]=B2_RunningTotals [B4]=B4_ExactVlookup [B5]=B5_Sumifs
  [B6]=B6_RealisticSheet [B8]=B8_WholeColumnAggregates)
filter=$(for w in "${workloads[@]}"; do printf '%s|' "${benchmark[$w]}"; done)
python=/usr/bin/python3  # the distribution's, which has the uno and gi modules
pin=()
[ -n "${PEER_CPU:-}" ] && pin=(taskset -c "$PEER_CPU")

for exe in bench_recalc bench_refresh peer_sheets; do
  [ -x "$bin/$exe" ] || { echo "recalc peers: build the benchmarks first ($exe)"; exit 1; }
done
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed"; exit 1; }
"$python" -c 'import uno, gi; gi.require_version("Gnm", "1.12")' ||
  { echo "recalc peers: run scripts/install-deps (python3-uno, gir1.2-gnumeric)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results="$work/peers.jsonl"
: >"$results"
say() { echo "recalc peers: $*" >&2; }
over() {  # peer workload note: a line for a step that did not finish
  printf '{"peer": "%s", "workload": "%s", "ms": null, "note": "%s"}\n' "$1" "$2" "$3" >>"$results"
}
ended() {  # peer workload status note: the note when the step ran out of time (timeout's own
  # status, or the peer's alarm), else that it failed, with its status
  if [ "$3" -eq 124 ] || [ "$3" -eq 142 ]; then over "$1" "$2" "$4"; else over "$1" "$2" "failed (exit $3)"; fi
}

say "writing the sheets"
"$bin/peer_sheets" "$work" "${workloads[@]}" edits

say "HyperFormula $hf_version"
(cd "$work" && npm init -y >/dev/null &&
  npm install --no-audit --no-fund --silent "hyperformula@$hf_version" >/dev/null)
cp "$here/hyperformula.js" "$work/"

# Each round runs every program once, so that each program's runs lie minutes apart: a slow
# CPU stays slow for a while, and runs back to back would all meet it.
ours=()
for run in $(seq "$runs"); do
  say "round $run of $runs: ours"
  "${pin[@]}" "$bin/bench_recalc" --benchmark_format=json --benchmark_out="$work/ours.$run.json" \
    --benchmark_filter="^BM_(${filter%|})\$" >/dev/null
  ours+=("$work/ours.$run.json")
  if [ "$run" -eq 1 ]; then
    "${pin[@]}" "$bin/bench_refresh" --benchmark_format=json --benchmark_out="$work/refresh.json" \
      --benchmark_filter='^BM_TypedEditWithRefresh' >/dev/null
  fi

  say "round $run of $runs: HyperFormula"
  for w in "${workloads[@]}" edit; do
    # Building a sheet takes the peer longer than computing it; the limit covers both here.
    (cd "$work" && timeout "$((limit * 2))" "${pin[@]}" node --max-old-space-size=8192 hyperformula.js "$work" "$w") \
      >>"$results" || ended HyperFormula "$w" $? "over $((limit * 2)) s with building"
  done

  for threaded in 0 1; do
    say "round $run of $runs: LibreOffice, threaded=$threaded"
    (cd "$here" && timeout "$((limit * 10))" "${pin[@]}" "$python" libreoffice.py "$work" "$threaded" "$limit" \
      "${workloads[@]}") >>"$results" || say "LibreOffice stopped early"
  done

  for w in "${workloads[@]}"; do
    say "round $run of $runs: Gnumeric $w"
    (cd "$here" && timeout "$((limit * 3))" "${pin[@]}" "$python" gnumeric.py "$work" "$w" "$limit") \
      >>"$results" || ended Gnumeric "$w" $? "over $limit s"
  done
done

"$python" "$here/table.py" "$work/refresh.json" "$results" \
  "$(dpkg-query -W -f='${Version}' gnumeric)" "${ours[@]}"
