// Recalculation workloads in HyperFormula: each sheet is added with evaluation suspended, then
// resuming the evaluation alone is timed and every cell is checked against this engine's values.
// The "edit" step times one typed number at a time in the mixed sheet (B6) followed by reading
// the values it changed, over the edits that peer_sheets wrote, and reports p50 and p99.
//
// usage: node hyperformula.js <folder> <workload|edit>
const fs = require('fs');
const path = require('path');
const { HyperFormula } = require('hyperformula');

const config = { licenseKey: 'gpl-v3', maxRows: 1048576, maxColumns: 16384 };

function readSheet(file) {
  const cells = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line) continue;
    const [col, row, raw, kind, ...rest] = line.split('\t');
    cells.push({ col: Number(col), row: Number(row), raw, kind, value: rest.join('\t') });
  }
  return cells;
}

// Inputs as the engine reads them: numbers as numbers, texts as texts. Boolean constants are
// functions here (a bare FALSE is an unknown name), so they are written as calls.
function content(raw) {
  if (raw.startsWith('=')) return raw.replace(/\b(TRUE|FALSE)\b(?!\s*\()/g, '$1()');
  const x = Number(raw);
  return raw.trim() !== '' && Number.isFinite(x) ? x : raw;
}

function dense(cells) {
  const rows = [];
  for (const c of cells) {
    while (rows.length <= c.row) rows.push([]);
    rows[c.row][c.col] = content(c.raw);
  }
  for (const r of rows) for (let i = 0; i < r.length; i++) if (r[i] === undefined) r[i] = null;
  return rows;
}

function peerValue(v) {
  if (v === null || v === undefined) return ['empty'];
  if (typeof v === 'number') return ['n', v];
  if (typeof v === 'boolean') return ['b', v];
  if (typeof v === 'string') return ['s', v];
  return ['e', String(v.value ?? v.type)];
}

const SELF_READING = new Set(['=SUM($D$1:$D$1048576)', '=SUM(A1:XFD1048576)', '=COUNT(A1:XFD1048576)']);

function agrees(cell, peer) {
  const { kind, value } = cell;
  if (kind === 'e') return peer[0] === 'e';
  if (kind === 's') return peer[0] === 's' && peer[1] === value;
  if (kind === 'b') return (peer[0] === 'b' || peer[0] === 'n') && Number(peer[1]) === Number(value);
  if (peer[0] !== 'n') return peer[0] === 'b' && Number(peer[1]) === Number(value);
  const x = Number(value), y = peer[1];
  return Math.abs(x - y) <= Math.max(1e-9 * Math.max(Math.abs(x), Math.abs(y)), 1e-12);
}

function check(cells, values) {
  const out = { cells: 0, differ: 0, cycle_values: 0, example: null };
  for (const c of cells) {
    out.cells++;
    const peer = peerValue((values[c.row] || [])[c.col]);
    if (agrees(c, peer)) continue;
    if ((c.kind === 'e' && c.value === '#CYCLE!') || SELF_READING.has(c.raw)) {
      out.cycle_values++;
      continue;
    }
    out.differ++;
    if (!out.example) {
      out.example = `row ${c.row + 1} col ${c.col + 1} ${JSON.stringify(c.raw)}: ours ${c.value}, peer ${JSON.stringify(peer)}`;
    }
  }
  return out;
}

const nowMs = () => Number(process.hrtime.bigint()) / 1e6;

function recalc(folder, name) {
  const cells = readSheet(path.join(folder, `${name}.tsv`));
  const hf = HyperFormula.buildEmpty(config);
  hf.addSheet('Sheet1');
  hf.suspendEvaluation();
  hf.setSheetContent(0, dense(cells));
  const start = nowMs();
  hf.resumeEvaluation();
  const ms = nowMs() - start;
  const result = check(cells, hf.getSheetValues(0));
  return { peer: 'HyperFormula', workload: name, ms, ...result, version: HyperFormula.version };
}

function percentile(samples, fraction) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(fraction * (sorted.length - 1))];
}

// Each edit is timed from the write to having read every value it changed; after it, the
// edited row's first formula must show A*B+C of the new inputs.
function edits(folder) {
  const cells = readSheet(path.join(folder, 'B6.tsv'));
  const hf = HyperFormula.buildFromArray(dense(cells), config);
  const list = fs.readFileSync(path.join(folder, 'edits.tsv'), 'utf8').trim().split('\n')
    .map((l) => l.split('\t').map(Number));
  const samples = [];
  let wrong = 0, changed = 0;
  for (const [col, row, typed] of list) {
    const start = nowMs();
    const changes = hf.setCellContents({ sheet: 0, col, row }, [[typed]]);
    for (const change of changes) if (change.newValue !== undefined) changed++;
    samples.push(nowMs() - start);
    const at = (c) => hf.getCellValue({ sheet: 0, col: c, row });
    if (at(col) !== typed || Math.abs(at(6) - (at(0) * at(1) + at(2))) > 1e-9 * Math.abs(at(6))) {
      wrong++;
    }
  }
  return {
    peer: 'HyperFormula', workload: 'edit', p50_ms: percentile(samples, 0.5),
    p99_ms: percentile(samples, 0.99), edits: list.length, changed_values: changed,
    differ: wrong, version: HyperFormula.version,
  };
}

const [folder, name] = process.argv.slice(2);
console.log(JSON.stringify(name === 'edit' ? edits(folder) : recalc(folder, name)));
