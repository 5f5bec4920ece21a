"""Instruction counts under callgrind for the benchmark scripts: collection switched on inside
the named functions only, and a program run at two call counts, so that whatever it does once
(loading, setup, a first call) cancels out of the difference."""
import json
import os
import subprocess
import tempfile

# The two call counts whose difference is counted.
FEWER_CALLS, MORE_CALLS = 10_000, 20_000


def instructions(command, functions, out):
    """The instructions callgrind counted inside `functions` over one run of `command`, its
    profile written to `out`."""
    toggles = [f"--toggle-collect={function}" for function in functions]
    subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", *toggles, f"--callgrind-out-file={out}",
                    *command], check=True, capture_output=True)
    with open(out) as handle:
        for line in handle:
            if line.startswith("totals:"):
                return int(line.split()[1])
    raise RuntimeError(f"no totals in {out}")


def per_call(command_for, functions, folder, name):
    """The instructions of one call: `command_for(calls)` is the command that makes `calls`
    calls; the profiles go to `folder`, named after `name`."""
    counts = [instructions(command_for(calls), functions, os.path.join(folder, f"callgrind.{name}.{calls}"))
              for calls in (FEWER_CALLS, MORE_CALLS)]
    return (counts[1] - counts[0]) / (MORE_CALLS - FEWER_CALLS)


def write_counts(output, cases):
    """Counts every case, (figure, side, command_for, functions, name) as per_call takes them,
    and writes the instructions per call as JSON, by figure and side."""
    counts = {}
    with tempfile.TemporaryDirectory() as folder:
        for figure, side, command_for, functions, name in cases:
            counts.setdefault(figure, {})[side] = per_call(command_for, functions, folder, name)
    with open(output, "w") as handle:
        json.dump(counts, handle, indent=1)
