#!/usr/bin/env bash
# Recalculation workloads B1, B2, B4 (exact VLOOKUP) and B6 (one sheet) side by side: this
# engine's benchmark, then HyperFormula in Node building and computing the same sheets from the
# same generated data. Prints each time and the ratio peer / ours.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bench="$root/build/bench/bench/bench_recalc"
peer_version=3.5.0
[ -x "$bench" ] || { echo "build the benchmarks first (make bench)"; exit 1; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_filter='BM_B1_Chain|BM_B2_RunningTotals|BM_B4_ExactVlookup|BM_B6_RealisticSheet$' \
  --benchmark_format=json >"$work/ours.json" 2>/dev/null

(cd "$work" && npm init -y >/dev/null && npm install --no-audit --no-fund --silent "hyperformula@$peer_version" >/dev/null)

cat >"$work/peer.js" <<'JS'
const { HyperFormula } = require('hyperformula');
const fs = require('fs');

// The benchmark's generator: std::mt19937 with the same seeds, so the sheets are the same.
function mt19937(seed) {
  const mt = new Uint32Array(624);
  let index = 624;
  mt[0] = seed >>> 0;
  for (let i = 1; i < 624; i++) {
    const prev = mt[i - 1] ^ (mt[i - 1] >>> 30);
    mt[i] = (Math.imul(1812433253, prev) + i) >>> 0;
  }
  return () => {
    if (index >= 624) {
      for (let i = 0; i < 624; i++) {
        const y = (mt[i] & 0x80000000) | (mt[(i + 1) % 624] & 0x7fffffff);
        mt[i] = mt[(i + 397) % 624] ^ (y >>> 1) ^ (y & 1 ? 0x9908b0df : 0);
      }
      index = 0;
    }
    let y = mt[index++];
    y ^= y >>> 11;
    y ^= (y << 7) & 0x9d2c5680;
    y ^= (y << 15) & 0xefc60000;
    y ^= y >>> 18;
    return y >>> 0;
  };
}

// Literal inputs are given as the engine reads them: numbers as numbers, texts as texts.
function literal(text) {
  const x = Number(text);
  return text.trim() !== '' && Number.isFinite(x) ? x : text;
}

function chain() {
  const rows = [[1]];
  for (let r = 1; r < 1000000; r++) rows.push([`=A${r}+1`]);
  return rows;
}

function runningTotals() {
  const rows = [];
  for (let r = 0; r < 100000; r++) rows.push([literal(`${r % 97}.${r % 10}`), `=SUM($A$1:A${r + 1})`]);
  return rows;
}

function lookups() {
  const rows = [];
  for (let r = 0; r < 10000; r++) rows.push([r * 3, `item ${r}`, null, null]);
  const random = mt19937(4);
  for (let r = 0; r < 10000; r++) {
    const key = (random() % 10000) * 3;
    rows[r][3] = `=VLOOKUP(${key},$A$1:$B$10000,2,FALSE)`;
  }
  return rows;
}

function realistic(seed) {
  const rows = [];
  const random = mt19937(seed);
  for (let r = 0; r < 20000; r++) {
    const n = r + 1;
    const a = random() % 1000;
    const b1 = random() % 100, b2 = random() % 100;
    const c = random() % 50;
    const d = random() % 5000;
    const e = 1 + (random() % 28);
    const f = (random() % 12) + 1;
    rows.push([a, literal(`${b1}.${b2}`), c, `name ${d}`, e, f,
      `=A${n}*B${n}+C${n}`, `=SUM(A${n}:C${n})+G${n}`,
      `=IF(G${n}>H${n}/2,TEXT(G${n},"0.00"),D${n}&" low")`,
      `=D${n}&" "&TEXT(DATE(2024,F${n},E${n}),"yyyy-mm-dd")`]);
  }
  return rows;
}

function time(build) {
  const sheet = build();
  const config = { licenseKey: 'gpl-v3', maxRows: 1048576 };
  const start = process.hrtime.bigint();
  const hf = HyperFormula.buildFromArray(sheet, config);
  hf.getSheetValues(0);
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  hf.destroy();
  return ms;
}

const ours = {};
for (const b of JSON.parse(fs.readFileSync(process.argv[2], 'utf8')).benchmarks) {
  ours[b.name] = b.real_time;  // milliseconds
}
const workloads = [
  ['B1 chain, 1,000,000 cells', 'BM_B1_Chain', chain, ''],
  ['B2 running totals, 100,000 rows', 'BM_B2_RunningTotals', runningTotals, ''],
  ['B4 10,000 exact VLOOKUPs', 'BM_B4_ExactVlookup', lookups, ''],
  ['B6 realistic sheet, 200,000 cells', 'BM_B6_RealisticSheet', () => realistic(6),
    'same formulas; the peer formats TEXT with its own subset of format codes'],
];
console.log(`HyperFormula ${HyperFormula.version} in Node ${process.version}; ratio = peer / ours`);
console.log('workload'.padEnd(36) + 'ours ms'.padStart(10) + 'peer ms'.padStart(12) + 'ratio'.padStart(10));
for (const [label, name, build, note] of workloads) {
  const peer = time(build);
  const mine = ours[name];
  console.log(label.padEnd(36) + mine.toFixed(1).padStart(10) + peer.toFixed(1).padStart(12) +
    (peer / mine).toFixed(1).padStart(9) + 'x');
  if (note) console.log('  note: ' + note);
}
JS

(cd "$work" && node --max-old-space-size=8192 peer.js "$work/ours.json")
