"""Prints the recalculation comparison: one row per workload with our time, each peer's and the
ratio of the best peer (LibreOffice on one thread, Gnumeric, HyperFormula) to ours, then what
the cell-by-cell checks found and the one-edit workload. Where a program ran several times, its
fastest run counts: ours across the bench_recalc files, a peer's across its result lines.

usage: table.py <bench_refresh json> <peer results jsonl> <gnumeric version> <bench_recalc json>...
"""

import json
import re
import sys

WORKLOADS = [
    ("B1", "BM_B1_Chain", "B1 chain, 1,000,000 cells"),
    ("B2", "BM_B2_RunningTotals", "B2 running totals, 100,000 rows"),
    ("B4", "BM_B4_ExactVlookup", "B4 10,000 exact VLOOKUPs"),
    ("B5", "BM_B5_Sumifs", "B5 10,000 two-pair SUMIFS"),
    ("B6", "BM_B6_RealisticSheet", "B6 mixed sheet, 200,000 cells"),
    ("B8", "BM_B8_WholeColumnAggregates", "B8 100,000 whole-column formulas"),
]
PEERS = ["HyperFormula", "LibreOffice", "LibreOffice threaded", "Gnumeric"]
RANKED = {"HyperFormula", "LibreOffice", "Gnumeric"}  # the best peer is one of these
TARGET = 5.0


def milliseconds(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale


def time_limit_ms(note):
    """The limit in a note such as "over 90 s" or "loading over 180 s", in milliseconds."""
    match = re.search(r"over ([0-9.]+) s", note)
    return float(match.group(1)) * 1000 if match else None


def shown(ms):
    if ms is None:
        return "-"
    return f"{ms / 1000:.2f} s" if ms >= 1000 else f"{ms:.1f} ms"


def faster(r, other):
    """Whether result line r beats `other` for one peer and workload: a time beats none, a
    shorter time a longer one, and for the edit workload the lower median."""
    if other is None:
        return True
    key = "p50_ms" if r["workload"] == "edit" else "ms"
    if r.get(key) is None:
        return False
    return other.get(key) is None or r[key] < other[key]


def main(refresh_file, results_file, gnumeric_version, *ours_files):
    ours, ours_errors = {}, {}
    for ours_file in ours_files:
        for b in json.load(open(ours_file))["benchmarks"]:
            if b.get("error_occurred"):
                ours_errors[b["name"]] = b.get("error_message", "failed")
            elif b["name"] not in ours or milliseconds(b) < ours[b["name"]]:
                ours[b["name"]] = milliseconds(b)
    peers = {}
    versions = {}
    for line in open(results_file):
        line = line.strip()
        if line.startswith("{"):
            r = json.loads(line)
            if faster(r, peers.get((r["peer"], r["workload"]))):
                peers[(r["peer"], r["workload"])] = r
            if r.get("version"):
                versions[r["peer"]] = r["version"]
    versions["Gnumeric"] = gnumeric_version

    heads = ["workload", "ours"] + PEERS + ["best peer / ours"]
    rows, fast, slow = [], [], []
    failed = []  # ranked peers that stopped without a result or running out of time
    for key, bench, label in WORKLOADS:
        mine = ours.get(bench)
        row = [label, shown(mine) if mine is not None else
               ("failed" if bench in ours_errors else "not run")]
        best = None
        bound = None  # the least time limit that a ranked peer ran out of
        unbounded = False  # a ranked peer failed or was not run: the best is unknown
        for peer in PEERS:
            r = peers.get((peer, key))
            if r is None:
                row.append("not run")
                unbounded |= peer in RANKED
            elif r.get("ms") is None:
                note = r.get("note", "failed")
                row.append(note)
                limit = time_limit_ms(note)
                if peer in RANKED and note.startswith("failed"):
                    failed.append(f"{peer} on {key}")
                elif peer in RANKED:
                    if limit is None:
                        unbounded = True
                    elif bound is None or limit < bound:
                        bound = limit
            else:
                text = shown(r["ms"])
                if r.get("differ"):
                    text += " *"
                row.append(text)
                if peer in RANKED and (best is None or r["ms"] < best):
                    best = r["ms"]
        if mine is None or (best is None and (bound is None or unbounded)):
            row.append("-")
            slow.append(key)
        elif bound is not None and (best is None or bound < best):
            # Some peer ran out of time before the best finished one: only a lower bound.
            ratio = bound / mine
            row.append(f"over {ratio:.0f}x")
            (fast if ratio >= TARGET else slow).append(key)
        else:
            ratio = best / mine
            row.append(f"{ratio:.1f}x")
            (fast if ratio >= TARGET else slow).append(key)
        rows.append(row)

    widths = [max(len(str(r[i])) for r in rows + [heads]) for i in range(len(heads))]
    line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
    print("Recalculation alone, same sheets; versions: " +
          ", ".join(f"{p} {v}" for p, v in sorted(versions.items())))
    print(line(heads))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
    print(f"At least {TARGET:g}x faster than the best peer on: {', '.join(fast) or 'none'}; "
          f"not on: {', '.join(slow) or 'none'}.")
    print("(* the peer's values differ from ours somewhere: see below; LibreOffice threaded is shown"
          " but not ranked)")
    if failed:
        print(f"Not ranked where they failed without a result: {', '.join(failed)}.")

    print("\nChecks, cell by cell against our values:")
    for name, message in ours_errors.items():
        print(f"  ours {name}: {message}")
    for key, _, _ in WORKLOADS:
        for peer in PEERS:
            r = peers.get((peer, key))
            if r is None or r.get("cells") is None:
                continue
            text = f"  {key} {peer}: {r['cells']} cells, {r['differ']} differ"
            if r.get("cycle_values"):
                text += f", {r['cycle_values']} cells in a cycle answered otherwise"
            if r.get("example"):
                text += f"; first: {r['example']}"
            print(text)

    refresh = {b["name"]: b for b in json.load(open(refresh_file))["benchmarks"]}
    edit = next((b for n, b in refresh.items() if n.startswith("BM_TypedEditWithRefresh")), None)
    peer_edit = peers.get(("HyperFormula", "edit"))
    print("\nOne typed edit at a random input cell of the 200,000-cell mixed sheet, 200 edits:")
    if edit is not None and not edit.get("error_occurred"):
        print(f"  ours (write, recalculation, projection and view refresh): p50 "
              f"{edit['p50_ms']:.2f} ms, p99 {edit['p99_ms']:.2f} ms")
    else:
        print("  ours: failed")
    if peer_edit and peer_edit.get("p50_ms") is not None:
        print(f"  HyperFormula (write and reading the changed values): p50 "
              f"{peer_edit['p50_ms']:.2f} ms, p99 {peer_edit['p99_ms']:.2f} ms, "
              f"{peer_edit['differ']} edits with a wrong result")
    else:
        print(f"  HyperFormula: {peer_edit.get('note', 'failed') if peer_edit else 'not run'}")


if __name__ == "__main__":
    main(*sys.argv[1:])
