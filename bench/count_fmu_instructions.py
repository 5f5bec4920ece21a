#!/usr/bin/env python3
"""Counts the instructions of one co-simulation step of each FMU and of the minimal FMU of its
FMI version under callgrind (bench/callgrind_counts.py), collection switched on in the step's
three exported functions only. Writes the counts per step as JSON.

Usage: count_fmu_instructions.py FMU_INSTRUCTIONS_PROGRAM OUTPUT_JSON"""
import sys

from callgrind_counts import write_counts

# Each version and the functions of its step.
VERSIONS = {"FMI 2.0": ("fmi2", ("fmi2SetReal", "fmi2DoStep", "fmi2GetReal")),
            "FMI 3.0": ("fmi3", ("fmi3SetFloat64", "fmi3DoStep", "fmi3GetFloat64"))}
SIDES = ("library", "minimal")


def cases(program):
    """Every side of every step, as write_counts takes them."""
    for name, (version, functions) in VERSIONS.items():
        for side in SIDES:
            yield (f"{name} co-simulation step", side,
                   lambda steps, version=version, side=side: [program, version, side, str(steps)], functions,
                   f"{version}.{side}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write_counts(sys.argv[2], cases(sys.argv[1]))
