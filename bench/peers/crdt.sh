#!/usr/bin/env bash
# The document workload of bench_crdt (100,000 cell writes as one change, save, load, file size,
# memory, merge of two forks with 10,000 concurrent edits each way) run through the npm package
# @automerge/automerge beside our own library, with the ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
ours="$root/build/bench/bench/bench_crdt"
peer_version=3.5.0
step_timeout=${PEER_STEP_TIMEOUT:-300}

[ -x "$ours" ] || { echo "crdt peers: build the benchmarks first (make bench)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm init -y >/dev/null && npm install --silent --no-audit --no-fund \
  "@automerge/automerge@$peer_version" >/dev/null)

cat >"$work/peer.mjs" <<'JS'
import * as A from "@automerge/automerge";

const COLUMNS = 10, CELLS = 100000, EDITS = 10000;
const raw = (col, row) => (col % 4 === 3 ? `=A${row + 1}*${col}` : `${row * COLUMNS + col}`);
const key = (col, row) => `${col},${row}`;
const now = () => Number(process.hrtime.bigint()) / 1e6;

function sheet() {
  return A.change(A.init(), (d) => {
    d.wb = { sheets: [{ name: "Sheet1", cells: {} }] };
  });
}
function writeCells(doc, count) {
  return A.change(doc, (d) => {
    const cells = d.wb.sheets[0].cells;
    for (let i = 0; i < count; i++) {
      const col = i % COLUMNS, row = Math.floor(i / COLUMNS);
      cells[key(col, row)] = { raw: raw(col, row) };
    }
  });
}

const step = process.argv[2];
const out = {};
if (step === "cells") {
  const base = sheet();
  global.gc?.();
  const rss0 = process.memoryUsage().rss;
  let t = now();
  const doc = writeCells(base, CELLS);
  out.write_ms = now() - t;
  out.memory_mb = (process.memoryUsage().rss - rss0) / (1024 * 1024);
  t = now();
  const bytes = A.save(doc);
  out.save_ms = now() - t;
  out.bytes_per_cell = bytes.length / CELLS;
  t = now();
  A.load(bytes);
  out.load_ms = now() - t;
} else {
  const order = Number(step.split(":")[1]);
  let base = writeCells(sheet(), EDITS);
  let a = A.clone(base), b = A.clone(base);
  for (let i = 0; i < EDITS; i++) {
    const col = i % COLUMNS, row = Math.floor(i / COLUMNS);
    a = A.change(a, (d) => { d.wb.sheets[0].cells[key(col, row)].raw = `a${i}`; });
    b = A.change(b, (d) => { d.wb.sheets[0].cells[key(col, row)].raw = `b${i}`; });
  }
  const [target, source] = order === 0 ? [a, b] : [b, a];
  const copy = A.clone(target);
  const t = now();
  A.merge(copy, source);
  out[`merge${order}_ms`] = now() - t;
}
console.log(JSON.stringify(out));
JS

peer_step() {
  (cd "$work" && timeout "$step_timeout" node --expose-gc peer.mjs "$1") || echo '{}'
}
peer_cells=$(peer_step cells)
peer_merge0=$(peer_step merge:0)
peer_merge1=$(peer_step merge:1)
"$ours" --benchmark_format=json --benchmark_out="$work/ours.json" >/dev/null

node - "$work/ours.json" "$peer_cells" "$peer_merge0" "$peer_merge1" "$peer_version" "$step_timeout" <<'JS'
const fs = require("fs");
const [file, cells, m0, m1, version, limit] = process.argv.slice(2);
const peer = Object.assign({}, JSON.parse(cells), JSON.parse(m0), JSON.parse(m1));
const ours = {};
for (const b of JSON.parse(fs.readFileSync(file)).benchmarks) {
  const ms = b.real_time * ({ ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit]);
  if (b.name.startsWith("BM_WriteCellsOneChange")) ours.write_ms = ms;
  if (b.name === "BM_Save") { ours.save_ms = ms; ours.bytes_per_cell = b.bytes_per_cell; }
  if (b.name === "BM_Load") ours.load_ms = ms;
  if (b.name.startsWith("BM_MemoryOfCells")) ours.memory_mb = b.MB;
  if (b.name === "BM_MergeConcurrentForks/0") ours.merge0_ms = ms;
  if (b.name === "BM_MergeConcurrentForks/1") ours.merge1_ms = ms;
}
const rows = [
  ["100,000 cell writes, one change (ms)", "write_ms"],
  ["save (ms)", "save_ms"],
  ["load (ms)", "load_ms"],
  ["file size (bytes per cell)", "bytes_per_cell"],
  ["memory for the cells (MB)", "memory_mb"],
  ["merge 10,000 + 10,000 edits, b into a (ms)", "merge0_ms"],
  ["merge 10,000 + 10,000 edits, a into b (ms)", "merge1_ms"],
];
const fmt = (v) => (v === undefined ? `> ${limit} s` : v.toFixed(v < 10 ? 2 : 1));
console.log(`${"work".padEnd(46)} ${"zarn_crdt".padStart(12)} ${("automerge " + version).padStart(18)} ${"ratio".padStart(8)}`);
for (const [label, k] of rows) {
  const ratio = ours[k] && peer[k] ? (peer[k] / ours[k]).toFixed(1) + "x" : "-";
  console.log(`${label.padEnd(46)} ${fmt(ours[k]).padStart(12)} ${fmt(peer[k]).padStart(18)} ${ratio.padStart(8)}`);
}
JS
