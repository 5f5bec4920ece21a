#!/usr/bin/env python3
"""Turns the JSON of the benchmark programs into the table of BENCHMARKS.md: for each figure the
median time of the library's case and of its floor, measured in the same run, their ratio and
the target. Usage: report.py RESULT.json..."""
import json
import sys

# Figure name (the part before "/library" and "/floor") and the largest ratio allowed.
TARGETS = [
    ("TYPE274 heating", 1.5),
    ("TYPE274 cooling", 1.5),
    ("TYPE274 first step", 1.5),
    ("scalar query", 1.5),
    ("GETLABEL, 100 entries", 1.5),
    ("unit of measure, 250 entries", 1.5),
    ("GETLUFILENAME, 300 slots", 1.5),
    ("MESSAGES catalogue block", 1.3),
    ("MESSAGES free-text block", 1.3),
    ("loading", 1.5),
    ("MESSAGES first call", None),
    ("one-year run", 2.0),
]


def medians(files):
    """Median time (ns) and counters of every case, by case name."""
    found = {}
    for path in files:
        with open(path) as handle:
            for run in json.load(handle)["benchmarks"]:
                if run.get("aggregate_name") != "median":
                    continue
                name = run["run_name"].removesuffix("/real_time")
                time = run["real_time"] if run["run_name"].endswith("/real_time") else run["cpu_time"]
                scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
                found[name] = (time * scale, run.get("messages/s"), run["repetitions"])
    return found


def shown(nanoseconds):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if nanoseconds >= size:
            return f"{nanoseconds / size:.3g} {unit}"
    return f"{nanoseconds:.3g} ns"


def main(files):
    found = medians(files)
    missing = [figure for figure, _ in TARGETS
               if f"{figure}/library" not in found or f"{figure}/floor" not in found]
    repetitions = sorted({entry[2] for entry in found.values()})
    print(f"Medians of {', '.join(map(str, repetitions))} interleaved repetitions.\n")
    print("| Figure | Library | Floor | Ratio | Target | Within |")
    print("|---|---|---|---|---|---|")
    all_within = True
    for figure, target in TARGETS:
        if figure in missing:
            continue
        library, rate, _ = found[f"{figure}/library"]
        floor, floor_rate, _ = found[f"{figure}/floor"]
        ratio = library / floor
        within = "—" if target is None else ("yes" if ratio <= target else "**no**")
        all_within &= target is None or ratio <= target
        limit = "—" if target is None else f"≤ {target}"
        print(f"| {figure} | {shown(library)} | {shown(floor)} | {ratio:.2f} | {limit} | {within} |")
    for figure, _ in TARGETS:
        rate = found.get(f"{figure}/library", (0, None, 0))[1]
        floor_rate = found.get(f"{figure}/floor", (0, None, 0))[1]
        if rate:
            print(f"\n{figure}: {rate:,.0f} messages/s through the library, {floor_rate:,.0f} with write(2) alone.",
                  end="")
    print()
    if missing:
        print(f"\nNot measured: {', '.join(missing)}")
    return 0 if all_within and not missing else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
