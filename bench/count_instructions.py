#!/usr/bin/env python3
"""Counts the instructions of one ordinary call of TYPE274 and of its floors' copies, for each
step measured, under callgrind (bench/callgrind_counts.py): collection is switched on in the
called export only, so that with the difference of two call counts the version query, the
initialisation call and the loading cancel out. Writes the counts as JSON.

Usage: count_instructions.py COMPONENT_INSTRUCTIONS_PROGRAM OUTPUT_JSON"""
import json
import sys
import tempfile

from callgrind_counts import per_call

STEPS = ("heating", "cooling", "first step")
# Each side: the library the program loads, and the export it calls there.
SIDES = {"library": ("library", "TYPE274"), "strict floor": ("floor", "FLOOR_TYPE274_STRICT"),
         "floor": ("floor", "FLOOR_TYPE274")}


def main(program, output):
    counts = {}
    with tempfile.TemporaryDirectory() as folder:
        for step in STEPS:
            for side, (library, export) in SIDES.items():
                counts.setdefault(f"TYPE274 {step}", {})[side] = per_call(
                    lambda calls: [program, library, export, step, str(calls)], [export], folder,
                    f"{export}.{step.replace(' ', '-')}")
    with open(output, "w") as handle:
        json.dump(counts, handle, indent=1)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
