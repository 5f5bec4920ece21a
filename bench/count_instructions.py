#!/usr/bin/env python3
"""Counts the instructions of one ordinary call of TYPE274 and of its floors' copies, for each
step measured, under callgrind: collection is switched on in the called export only, and the
program runs at two call counts, so that the version query, the initialisation call and the
loading cancel out of the difference. Writes the counts as JSON.

Usage: count_instructions.py COMPONENT_INSTRUCTIONS_PROGRAM OUTPUT_JSON"""
import json
import os
import subprocess
import sys
import tempfile

STEPS = ("heating", "cooling", "first step")
# Each side: the library the program loads, and the export it calls there.
SIDES = {"library": ("library", "TYPE274"), "strict floor": ("floor", "FLOOR_TYPE274_STRICT"),
         "floor": ("floor", "FLOOR_TYPE274")}
# The two call counts whose difference is counted.
FEWER_CALLS, MORE_CALLS = 10_000, 20_000


def instructions(program, library, export, step, calls, folder):
    """The instructions callgrind counted inside `export` over one run of `calls` calls."""
    out = os.path.join(folder, f"callgrind.{export}.{step.replace(' ', '-')}.{calls}")
    subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", f"--toggle-collect={export}",
                    f"--callgrind-out-file={out}", program, library, export, step, str(calls)],
                   check=True, capture_output=True)
    with open(out) as handle:
        for line in handle:
            if line.startswith("totals:"):
                return int(line.split()[1])
    raise RuntimeError(f"no totals in {out}")


def main(program, output):
    counts = {}
    with tempfile.TemporaryDirectory() as folder:
        for step in STEPS:
            for side, (library, export) in SIDES.items():
                fewer = instructions(program, library, export, step, FEWER_CALLS, folder)
                more = instructions(program, library, export, step, MORE_CALLS, folder)
                counts.setdefault(f"TYPE274 {step}", {})[side] = (more - fewer) / (MORE_CALLS - FEWER_CALLS)
    with open(output, "w") as handle:
        json.dump(counts, handle, indent=1)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
