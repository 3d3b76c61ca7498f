#!/usr/bin/python3
"""Prints the benchmark table from the raw outputs of bench/run.sh.

    report.py DATA_DIR RUNS ROWS...
"""
import os
import re
import sys


def parse_ours(path):
    times, mem, info = {}, {}, {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "time":
                times[parts[1]] = float(parts[2])
            elif parts[0] == "mem":
                mem[parts[1]] = int(parts[2])
            elif parts[0] == "info":
                info[parts[1]] = parts[2]
    return times, mem, info


def wall_seconds(text):
    # GNU time prints h:mm:ss or m:ss.ss
    parts = [float(p) for p in text.strip().split(":")]
    secs = 0.0
    for p in parts:
        secs = secs * 60 + p
    return secs


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def parse_peer(path):
    if not os.path.exists(path):
        return None
    walls, rss, rows, detail = [], [], None, []
    with open(path) as f:
        for line in f:
            if line.startswith("wall "):
                walls.append(wall_seconds(line[5:]))
            elif line.startswith("maxrss "):
                rss.append(int(line[7:]))
            elif line.startswith("rows "):
                rows = int(line[5:])
            elif line.startswith("detail "):
                detail.append(line[7:].strip())
    if not walls:
        return None
    return {"wall": median(walls), "rss": max(rss), "rows": rows, "runs": len(walls), "detail": " ".join(detail)}


def fmt_s(x):
    return "–" if x is None else (f"{x:.2f} s" if x < 100 else f"{x:.0f} s")


def fmt_mb(kib):
    return "–" if kib is None else f"{kib / 1024:.0f} MB"


def fmt_x(x):
    return "–" if x is None else f"{x:.1f}×"


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def main():
    data, runs, sizes = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    cols = []
    for n in sizes:
        t, m, info = parse_ours(os.path.join(data, f"brelvo_{n}.txt"))
        with open(os.path.join(data, f"pair_{n}.matches")) as f:
            expected = int(f.read().split()[1])
        pandas = parse_peer(os.path.join(data, f"peer_pandas_{n}.txt"))
        sheetjs = parse_peer(os.path.join(data, f"peer_sheetjs_{n}.txt"))
        floor = t["floor1"] + t["floor2"]
        floors = t["floor1s"] + t["floor2s"] if "floor1s" in t and "floor2s" in t else None
        cols.append({
            "n": int(n), "t": t, "m": m, "info": info, "expected": expected,
            "pandas": pandas, "sheetjs": sheetjs, "floor": floor, "floors": floors,
        })

    header = "| | " + " | ".join(f"{c['n']:,} rows" for c in cols) + " |"
    print()
    print(header)
    print("|---" * (len(cols) + 1) + "|")

    def row(label, fn):
        print(f"| {label} | " + " | ".join(fn(c) for c in cols) + " |")

    row("floor: inflate + scan worksheet 1", lambda c: fmt_s(c["t"]["floor1"]))
    row("floor: both worksheets", lambda c: fmt_s(c["floor"]))
    row("floor: worksheet 1 + its shared strings", lambda c: fmt_s(c["t"].get("floor1s")))
    row("floor: both worksheets + shared strings", lambda c: fmt_s(c["floors"]))
    row("read file 1 (`read_sheet`)", lambda c: fmt_s(c["t"]["read1"]))
    row("read file 2", lambda c: fmt_s(c["t"]["read2"]))
    row("keys file 1 (`_transform_series`)", lambda c: fmt_s(c["t"]["keys1"]))
    row("keys file 2", lambda c: fmt_s(c["t"]["keys2"]))
    row("build result from the keys (`build_result`)", lambda c: fmt_s(c["t"]["build"]))
    row("keys of both + result, as after a click", lambda c: fmt_s(c["t"]["run"]))
    row("write result (`write_table`)", lambda c: fmt_s(c["t"]["write"]))
    row("**whole job, Brelvo**", lambda c: "**" + fmt_s(c["t"]["whole"]) + "**")
    row("whole job, pandas + openpyxl", lambda c: fmt_s(c["pandas"] and c["pandas"]["wall"]))
    row("whole job, SheetJS", lambda c: fmt_s(c["sheetjs"] and c["sheetjs"]["wall"]))
    row("peak memory, Brelvo (both tables + run)", lambda c: fmt_mb(c["m"].get("peak")))
    row("of which the two tables", lambda c: fmt_mb(c["m"].get("tables")))
    row("peak memory, pandas", lambda c: fmt_mb(c["pandas"] and c["pandas"]["rss"]))
    row("peak memory, SheetJS", lambda c: fmt_mb(c["sheetjs"] and c["sheetjs"]["rss"]))
    row("pandas time / Brelvo (target ≥ 30×)",
        lambda c: fmt_x(ratio(c["pandas"] and c["pandas"]["wall"], c["t"]["whole"])))
    row("SheetJS time / Brelvo (target ≥ 30×)",
        lambda c: fmt_x(ratio(c["sheetjs"] and c["sheetjs"]["wall"], c["t"]["whole"])))
    row("Brelvo whole / floor of both (target ≤ 3×)", lambda c: fmt_x(ratio(c["t"]["whole"], c["floor"])))
    row("Brelvo whole / floor incl. shared strings", lambda c: fmt_x(ratio(c["t"]["whole"], c["floors"])))
    row("read file 1 / its floor (target ≤ 2×)", lambda c: fmt_x(ratio(c["t"]["read1"], c["t"]["floor1"])))
    row("read file 1 / floor incl. shared strings",
        lambda c: fmt_x(ratio(c["t"]["read1"], c["t"].get("floor1s"))))
    row("Brelvo peak / pandas peak (target ≤ 0.5)",
        lambda c: "–" if not c["pandas"] else f"{c['m']['peak'] / c['pandas']['rss']:.2f}")
    row("result rows (expected)", lambda c: f"{int(c['info']['result_rows']):,} ({c['expected']:,})")

    print()
    print(f"Brelvo: median of {runs} run(s); peers: median of "
          f"{max([c['pandas']['runs'] for c in cols if c['pandas']] or [0])} run(s).")
    problems = []
    for c in cols:
        got = [("Brelvo", int(c["info"]["result_rows"])), ("Brelvo whole", int(c["info"]["whole_rows"]))]
        for name in ("pandas", "sheetjs"):
            if c[name]:
                got.append((name, c[name]["rows"]))
        for who, rows in got:
            if rows != c["expected"]:
                problems.append(f"{c['n']} rows: {who} produced {rows} rows, expected {c['expected']}")
        if c["info"].get("threads") not in (None, "1"):
            problems.append(f"{c['n']} rows: Brelvo ran {c['info']['threads']} threads")
    by_n = {c["n"]: c for c in cols}
    for small in sorted(by_n):
        big = small * 10
        if big in by_n:
            r = by_n[big]["t"]["whole"] / by_n[small]["t"]["whole"]
            print(f"Linearity: whole job {big:,} / {small:,} rows = {r:.1f} (10 is linear).")
    with open(os.path.join(data, "machine.txt")) as f:
        print(f.read().strip())
    for p in problems:
        print("MISMATCH:", p)
    for c in cols:
        for name in ("pandas", "sheetjs"):
            if c[name]:
                print(f"{name} {c['n']} rows: {c[name]['detail']}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
