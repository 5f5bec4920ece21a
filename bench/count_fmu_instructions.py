#!/usr/bin/env python3
"""Counts the instructions of one co-simulation step of each FMU and of the minimal FMU of its
FMI version under callgrind (bench/callgrind_counts.py), collection switched on in the step's
three exported functions only. Writes the counts per step as JSON.

Usage: count_fmu_instructions.py FMU_INSTRUCTIONS_PROGRAM OUTPUT_JSON"""
import json
import sys
import tempfile

from callgrind_counts import per_call

# Each version and the functions of its step.
VERSIONS = {"FMI 2.0": ("fmi2", ("fmi2SetReal", "fmi2DoStep", "fmi2GetReal")),
            "FMI 3.0": ("fmi3", ("fmi3SetFloat64", "fmi3DoStep", "fmi3GetFloat64"))}
SIDES = ("library", "minimal")


def main(program, output):
    counts = {}
    with tempfile.TemporaryDirectory() as folder:
        for name, (version, functions) in VERSIONS.items():
            for side in SIDES:
                counts.setdefault(f"{name} co-simulation step", {})[side] = per_call(
                    lambda steps: [program, version, side, str(steps)], functions, folder, f"{version}.{side}")
    with open(output, "w") as handle:
        json.dump(counts, handle, indent=1)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
