#!/usr/bin/python3
"""Prints the benchmark table from the raw outputs of bench/run.sh.

    report.py DATA_DIR RUNS ROWS...
"""
import os
import re
import sys


def parse_ours(path):
    times, cpu, mem, info = {}, {}, {}, {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "time":
                times[parts[1]] = float(parts[2])
                if len(parts) > 5:
                    cpu[parts[1]] = float(parts[5])
            elif parts[0] == "mem":
                mem[parts[1]] = int(parts[2])
            elif parts[0] == "info":
                info[parts[1]] = parts[2]
    return times, cpu, mem, info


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
    walls, cpus, rss, rows, detail = [], [], [], None, []
    with open(path) as f:
        for line in f:
            if line.startswith("wall "):
                walls.append(wall_seconds(line[5:]))
            elif line.startswith("cpu "):
                cpus.append(float(line[4:]))
            elif line.startswith("maxrss "):
                rss.append(int(line[7:]))
            elif line.startswith("rows "):
                rows = int(line[5:])
            elif line.startswith("detail "):
                detail.append(line[7:].strip())
    if not walls:
        return None
    return {"wall": median(walls), "cpu": median(cpus) if cpus else None, "rss": max(rss), "rows": rows, "runs": len(walls), "detail": " ".join(detail)}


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
        t, cpu, m, info = parse_ours(os.path.join(data, f"brelvo_{n}.txt"))
        with open(os.path.join(data, f"pair_{n}.matches")) as f:
            expected = int(f.read().split()[1])
        pandas = parse_peer(os.path.join(data, f"peer_pandas_{n}.txt"))
        sheetjs = parse_peer(os.path.join(data, f"peer_sheetjs_{n}.txt"))
        for times in (t, cpu):
            for phase in ("floor", "inflate", "zlib"):
                times[phase] = times[phase + "1"] + times[phase + "2"]
        cols.append({
            "n": int(n), "t": t, "cpu": cpu, "m": m, "info": info, "expected": expected,
            "pandas": pandas, "sheetjs": sheetjs,
        })

    header = "| | " + " | ".join(f"{c['n']:,} rows" for c in cols) + " |"
    print()
    print(header)
    print("|---" * (len(cols) + 1) + "|")

    def row(label, fn):
        print(f"| {label} | " + " | ".join(fn(c) for c in cols) + " |")

    def both(c, phase):
        wall, cpu = c["t"].get(phase), c["cpu"].get(phase)
        return f"{fmt_s(wall)} ({fmt_s(cpu)})" if cpu is not None else fmt_s(wall)

    def peer(c, name):
        p = c[name]
        return "–" if not p else (f"{fmt_s(p['wall'])} ({fmt_s(p['cpu'])})" if p["cpu"] is not None else fmt_s(p["wall"]))

    def ratios(c, num, den):
        """num/den as wall ratio (CPU ratio); num and den are (wall, cpu) getters."""
        w = ratio(num(c, "t"), den(c, "t"))
        u = ratio(num(c, "cpu"), den(c, "cpu"))
        return f"{fmt_x(w)} ({fmt_x(u)})"

    def ours(phase):
        return lambda c, k: c[k].get(phase)

    def theirs(name):
        return lambda c, k: c[name] and c[name]["wall" if k == "t" else "cpu"]

    row("floor: worksheet + shared strings of file 1, ISA-L inflate + CRC + one scan", lambda c: both(c, "floor1"))
    row("floor: the same for both files", lambda c: both(c, "floor"))
    row("of which ISA-L inflate + CRC, file 1", lambda c: both(c, "inflate1"))
    row("former figure: libzip + zlib inflate + scan, file 1", lambda c: both(c, "zlib1"))
    row("read file 1 (`read_sheet`)", lambda c: both(c, "read1"))
    row("read file 2", lambda c: both(c, "read2"))
    row("keys file 1 (`_transform_series`)", lambda c: both(c, "keys1"))
    row("keys file 2", lambda c: both(c, "keys2"))
    row("build result from the keys (`build_result`)", lambda c: both(c, "build"))
    row("keys of both + result, as after a click", lambda c: both(c, "run"))
    row("write result (`write_table`)", lambda c: both(c, "write"))
    row("**whole job, Brelvo**", lambda c: "**" + both(c, "whole") + "**")
    row("whole job, pandas + openpyxl", lambda c: peer(c, "pandas"))
    row("whole job, SheetJS", lambda c: peer(c, "sheetjs"))
    row("peak memory, Brelvo (both tables + run)", lambda c: fmt_mb(c["m"].get("peak")))
    row("of which the two tables", lambda c: fmt_mb(c["m"].get("tables")))
    row("peak memory, pandas", lambda c: fmt_mb(c["pandas"] and c["pandas"]["rss"]))
    row("peak memory, SheetJS", lambda c: fmt_mb(c["sheetjs"] and c["sheetjs"]["rss"]))
    row("pandas time / Brelvo (target ≥ 30×)", lambda c: ratios(c, theirs("pandas"), ours("whole")))
    row("SheetJS time / Brelvo (target ≥ 30×)", lambda c: ratios(c, theirs("sheetjs"), ours("whole")))
    row("Brelvo whole / floor of both", lambda c: ratios(c, ours("whole"), ours("floor")))
    row("**read file 1 / its floor (target ≤ 1.5×)**", lambda c: "**" + ratios(c, ours("read1"), ours("floor1")) + "**")
    row("read file 2 / its floor", lambda c: ratios(c, ours("read2"), ours("floor2")))
    row("read file 1 / former zlib figure", lambda c: ratios(c, ours("read1"), ours("zlib1")))
    row("Brelvo peak / pandas peak (target ≤ 0.5)",
        lambda c: "–" if not c["pandas"] else f"{c['m']['peak'] / c['pandas']['rss']:.2f}")
    row("result rows (expected)", lambda c: f"{int(c['info']['result_rows']):,} ({c['expected']:,})")

    print()
    print("Times: wall clock (CPU user + system in brackets); ratios likewise.")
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
            rc = ratio(by_n[big]["cpu"].get("whole"), by_n[small]["cpu"].get("whole"))
            print(f"Linearity: whole job {big:,} / {small:,} rows = {r:.1f} wall, "
                  f"{'–' if rc is None else f'{rc:.1f}'} CPU (10 is linear).")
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
