#!/usr/bin/env python3
"""Counts the instructions of one co-simulation step of each FMU and of the minimal FMU of its
FMI version under callgrind: collection is switched on in the step's three exported functions
only, and the program runs at two step counts, so that what the first step does once cancels
out of the difference. Writes the counts per step as JSON.

Usage: count_fmu_instructions.py FMU_INSTRUCTIONS_PROGRAM OUTPUT_JSON"""
import json
import os
import subprocess
import sys
import tempfile

# Each version and the functions of its step.
VERSIONS = {"FMI 2.0": ("fmi2", ("fmi2SetReal", "fmi2DoStep", "fmi2GetReal")),
            "FMI 3.0": ("fmi3", ("fmi3SetFloat64", "fmi3DoStep", "fmi3GetFloat64"))}
SIDES = ("library", "minimal")
# The two step counts whose difference is counted.
FEWER_STEPS, MORE_STEPS = 10_000, 20_000


def instructions(program, version, functions, side, steps, folder):
    """The instructions callgrind counted inside the step's functions over one run."""
    out = os.path.join(folder, f"callgrind.{version}.{side}.{steps}")
    toggles = [f"--toggle-collect={function}" for function in functions]
    subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", *toggles, f"--callgrind-out-file={out}",
                    program, version, side, str(steps)], check=True, capture_output=True)
    with open(out) as handle:
        for line in handle:
            if line.startswith("totals:"):
                return int(line.split()[1])
    raise RuntimeError(f"no totals in {out}")


def main(program, output):
    counts = {}
    with tempfile.TemporaryDirectory() as folder:
        for name, (version, functions) in VERSIONS.items():
            for side in SIDES:
                fewer = instructions(program, version, functions, side, FEWER_STEPS, folder)
                more = instructions(program, version, functions, side, MORE_STEPS, folder)
                counts.setdefault(f"{name} co-simulation step", {})[side] = (more - fewer) / (MORE_STEPS - FEWER_STEPS)
    with open(output, "w") as handle:
        json.dump(counts, handle, indent=1)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
