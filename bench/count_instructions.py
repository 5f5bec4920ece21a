#!/usr/bin/env python3
"""Counts the instructions of one ordinary call of TYPE274 and of its floors' copies, for each
step measured, under callgrind (bench/callgrind_counts.py): collection is switched on in the
called export only, so that with the difference of two call counts the version query, the
initialisation call and the loading cancel out. Writes the counts as JSON.

Usage: count_instructions.py COMPONENT_INSTRUCTIONS_PROGRAM OUTPUT_JSON"""
import sys

from callgrind_counts import write_counts

STEPS = ("heating", "cooling", "first step")
# Each side: the library the program loads, and the export it calls there.
SIDES = {"library": ("library", "TYPE274"), "strict floor": ("floor", "FLOOR_TYPE274_STRICT"),
         "floor": ("floor", "FLOOR_TYPE274")}


def cases(program):
    """Every side of every step, as write_counts takes them."""
    for step in STEPS:
        for side, (library, export) in SIDES.items():
            yield (f"TYPE274 {step}", side, lambda calls, library=library, export=export, step=step:
                   [program, library, export, step, str(calls)], [export], f"{export}.{step.replace(' ', '-')}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write_counts(sys.argv[2], cases(sys.argv[1]))
