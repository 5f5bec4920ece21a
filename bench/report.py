#!/usr/bin/env python3
"""Writes BENCHMARKS.md whole from one run of bench/measure.sh: the run's context, for each build
the median time of every figure's library case and of its floor, measured in the same program
run, their ratio and its target, what each floor is, and the footprint of the libraries.
Exits 1 when a figure is outside its target or a required figure was not measured.

Usage: report.py RESULTS_DIR NATIVE_BUILD WINDOWS_BUILD
RESULTS_DIR holds context.json, the instruction counts instructions.json and fmu_instructions.json
and a native/ and a windows/ folder of the programs' JSON."""
import json
import os
import re
import subprocess
import sys

BOTH = ("native", "windows")
NATIVE = ("native",)

# Figure, library case, floor case, largest ratio allowed (None: shown, no target), and the
# builds in which the figure must be measured.
FIGURES = [
    ("TYPE274 heating", "TYPE274 heating/library", "TYPE274 heating/strict floor", 1.02, BOTH),
    ("TYPE274 cooling", "TYPE274 cooling/library", "TYPE274 cooling/strict floor", 1.02, BOTH),
    ("TYPE274 first step", "TYPE274 first step/library", "TYPE274 first step/strict floor", 1.02, BOTH),
    ("TYPE274 heating, floor with a check call", "TYPE274 heating/library", "TYPE274 heating/floor", 1.05, BOTH),
    ("TYPE274 cooling, floor with a check call", "TYPE274 cooling/library", "TYPE274 cooling/floor", 1.05, BOTH),
    ("TYPE274 first step, floor with a check call", "TYPE274 first step/library", "TYPE274 first step/floor", 1.05,
     BOTH),
    ("TYPE274 heating, inline model", "TYPE274 heating/library", "TYPE274 heating/inline", None, BOTH),
    ("TYPE274 cooling, inline model", "TYPE274 cooling/library", "TYPE274 cooling/inline", None, BOTH),
    ("TYPE274 first step, inline model", "TYPE274 first step/library", "TYPE274 first step/inline", None, BOTH),
    ("scalar query", "scalar query/library", "scalar query/floor", 1.05, BOTH),
    ("GETLABEL, 100 entries", "GETLABEL, 100 entries/library", "GETLABEL, 100 entries/floor", 1.5, BOTH),
    ("unit of measure, 250 entries", "unit of measure, 250 entries/library", "unit of measure, 250 entries/floor",
     1.1, BOTH),
    ("GETLUFILENAME, 300 slots", "GETLUFILENAME, 300 slots/library", "GETLUFILENAME, 300 slots/floor", 1.1, BOTH),
    ("MESSAGES catalogue block", "MESSAGES catalogue block/library", "MESSAGES catalogue block/floor", 1.08, BOTH),
    ("MESSAGES free-text block", "MESSAGES free-text block/library", "MESSAGES free-text block/floor", 1.08, BOTH),
    ("loading", "loading/library", "loading/floor", 1.05, BOTH),
    ("FMI 2.0 co-simulation step", "FMI 2.0 co-simulation step/library", "FMI 2.0 co-simulation step/minimal", 1.10,
     BOTH),
    ("FMI 3.0 co-simulation step", "FMI 3.0 co-simulation step/library", "FMI 3.0 co-simulation step/minimal", 1.10,
     BOTH),
    ("FMI 2.0 co-simulation step, to a TYPE274 call", "FMI 2.0 co-simulation step/library",
     "FMU co-simulation step/TYPE274 call", None, BOTH),
    ("FMI 3.0 co-simulation step, to a TYPE274 call", "FMI 3.0 co-simulation step/library",
     "FMU co-simulation step/TYPE274 call", None, BOTH),
    ("MESSAGES first call", "MESSAGES first call/library", "MESSAGES first call/floor", None, BOTH),
    ("one-minute year", "one-minute year/library", "one-minute year/floor", 1.10, NATIVE),
    ("ten minute years", "ten minute years/library", "ten minute years/floor", 1.10, NATIVE),
    ("run report of the one-minute year, to its outputs CSV", "one-minute year/report", "one-minute year/outputs CSV",
     1.05, NATIVE),
    # A study's 2000 cases on every processor against separate runs (at least 10 times the
    # cases per second) and against its floor; the same work with all workers and with one
    # (a speed-up of at least 0.75 x the processors).
    ("study against separate runs", "study, 2000 cases/library", "study, 2000 cases/xargs", 0.1, NATIVE),
    ("study against its floor", "study, 2000 cases/library", "study, 2000 cases/floor", 1.5, NATIVE),
    ("study, all processors against one", "study scaling/library", "study scaling/floor", round(1 / 0.75, 3), NATIVE),
]

# A study worker's peak memory after 10,000 cases may exceed that after 1,000 by this much.
STUDY_WORKER_GROWTH_MB = 1.0

# Instructions of one call or step (native), from the counts of bench/count_instructions.py and
# bench/count_fmu_instructions.py: for each file of counts its steps and, for every step, the
# figure's name, the floor's side and the largest ratio allowed (None: shown, no target).
INSTRUCTION_FIGURES = [("strict floor", "strict floor", 1.02), ("floor with a check call", "floor", None)]
INSTRUCTION_STEPS = ["TYPE274 heating", "TYPE274 cooling", "TYPE274 first step"]
FMU_INSTRUCTION_FIGURES = [("minimal FMU", "minimal", 1.25)]
FMU_INSTRUCTION_STEPS = ["FMI 2.0 co-simulation step", "FMI 3.0 co-simulation step"]
INSTRUCTION_COUNTS = [("instructions.json", INSTRUCTION_STEPS, INSTRUCTION_FIGURES),
                      ("fmu_instructions.json", FMU_INSTRUCTION_STEPS, FMU_INSTRUCTION_FIGURES)]

# Whole runs whose time per step and peak memory are shown beside their time.
WHOLE_RUNS = ["one-minute year", "ten minute years"]

FLOORS = """\
| Figure | The library's side | The floor |
|---|---|---|
| TYPE274 heating, cooling, first step | `TYPE274` resolved from the loaded library and called through the pointer, every argument by address, after the version query and the initialisation call; load 3000 and entering temperature 10 (heating), −3000 and 25 (cooling), time 0.25 (first step), parameters 1000 and 4.19 | `FLOOR_TYPE274_STRICT` of the floor library (`bench/FloorComponent.cpp`), resolved and called the same way: the same tests of the call kind, the skip mark and the skip-when-positive mark, the same time test against a start time and time step stored in that library, and the same model (`component/HeatPumpModel.h`); its initialisation only writes the record and calls nothing, so no call site asks the routine for a stack frame; built with the product's flags (hidden symbols, calls bound inside, the run time linked in on Windows) |
| … floor with a check call | the same | `FLOOR_TYPE274`, the same as the strict floor but for a call of a unit check (in an object of its own) on the initialisation path, as the product calls its type checker |
| … instructions | one ordinary call of `TYPE274` under callgrind, collection switched on inside the export only, counted at two call counts and differenced (`bench/count_instructions.py`, `bench/ComponentInstructions.cpp`); native | the same count for the floor's export |
| … inline model | the same | the model written out inline in the benchmark (`bench/InlineHeatPump.h`), its arguments, start time and time step read from memory on every step: no call and no dispatch, shown for comparison only |
| scalar query | `ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP` through its pointer | `FLOOR_GETSIMULATIONTIMESTEP` of the floor library through its pointer: a function of another shared library that returns a stored double |
| GETLABEL, 100 entries | a full table of 100 labels owned in turn by units 1 to 10; unit 10's 10th label (the last entry) through a function pointer. The store cannot be filled through the exports, so this program links the library's objects and writes the table directly | the same scan over a copy of the table: fallback text, count of the unit's entries, copy of the 300 characters |
| unit of measure, 250 entries | `GETCONNECTEDVARIABLEUNIT` for input 1 of unit 1 with the store as loaded: the code is "NAV", which all 250 entries of the table hold, and the last one is delivered | the same lookups, then a scan from the last entry that stops at the first match (which is the last entry holding the code), copied and blank-filled to 20 |
| GETLUFILENAME, 300 slots | `GETLUFILENAME` for unit 99, recorded in no slot: all 300 slots compared, the fallback delivered blank-filled to 300 | fallback and blank fill, then the slots compared four at a time with the processor's vector compare (SSE2), eight per step, a step holding the unit searched slot by slot |
| MESSAGES blocks | a Notice from unit 5 of type 274: code 103 with a text of 43 characters, and code -1 with one of 68; the listing unit (standard error) sent to a file, the log file in a scratch directory; the library builds the block's lines (time formatted, message text copied) and writes each file's bytes | the bytes the library wrote to the listing file for the same message, read back once before timing, and the same but the last line ending for the log: per block one system write of the listing's bytes and one of the log's (`write(2)` natively, `WriteFile` on Windows, the calls the library makes) to two files opened as the library opens its log; the floor is given the bytes ready-made, so building them (formatting the time, copying the text, the lines) counts on the library's side only |
| loading | load (`dlopen` with RTLD_NOW, `LoadLibrary`), resolving and calling `ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH`, unload | the same for the shape library, generated by `bench/make_shape_library.py` from the built product: natively it needs the same libraries and imports the same functions the same way (calls through the PLT, addresses through the GOT or held in data); as a DLL it takes what the product's objects take from outside them, so it imports the same KERNEL32 and msvcrt functions and links the same members of the static run time, whose initialisers run at every load; it has as much code, other text, data and zero-initialised data and as many relative (base) relocations as the product (measured against a skeleton build without padding), and the same entry routine on Windows; its one function returns 300 |
| FMI 2.0, FMI 3.0 co-simulation step | one co-simulation step of the FMU's binary as a master makes it: `fmi2SetReal` (`fmi3SetFloat64`) of the two inputs, `fmi2DoStep` (`fmi3DoStep`), `fmi2GetReal` (`fmi3GetFloat64`) of the four outputs, each through its function pointer; heating step (load 3000, entering temperature 10, parameters 1000 and 4.19) (`bench/FmuBench.cpp`) | the same step of the minimal FMU of that version (`bench/MinimalFmu.h`): the same exported functions of the step and of the instance's setup, with only a null check of the instance and a bound check of each value reference, no state machine and no logging, the same model evaluated at the end of the step; built with the FMU binaries' flags and loaded the same way, by its path |
| … instructions | the step's instructions under callgrind, collection switched on inside its three exported functions only, counted at two step counts and differenced (`bench/count_fmu_instructions.py`, `bench/FmuInstructions.cpp`); native | the same count for the minimal FMU |
| … to a TYPE274 call | the same | one ordinary `TYPE274` call through the host protocol on the loaded library, the host writing the two inputs before the call and reading the four outputs after it; shown without a target |
| MESSAGES first call | a fresh load for every iteration (not timed), then the timed first call: catalogue filled, log file opened, the code-103 block written | `memset` of 800,000 bytes of fresh pages (`mmap`, `VirtualAlloc`; as the catalogue of a fresh load is), opening a file and writing the same bytes with the same two system writes |
| run report of the one-minute year, to its outputs CSV | the run report of 525,600 computed steps with its monthly table, its performance map made for it by the library's calls, written and renamed into place (`bench/ReportBench.cpp`) | the outputs CSV of the same steps, written and renamed into place; the run's statistics, which the driver gathers for every product, on neither side |
| one-minute year, ten minute years | `type274-run` as a process from start to exit over a series of minute steps read from CSV (525,600 steps; 5,256,000) | what any host must do for the same outputs, as `bench/MainJobBench.cpp` and `bench/MainJobFloor.cpp` describe |
| study against separate runs, against its floor | `type274-run study --sweep flow_rate=1:2000:1 --jobs P` into a new folder each time, P the processors: 2000 cases of the built-in year, each in a freshly loaded library in its own folder with its listing, log and summary.json, no outputs kept, and the study's table and report | separate runs: the same cases as 2000 `type274-run` processes, each in its own working directory with its listing, by `xargs -P P`; floor: `bench/StudyFloor.cpp` into a new folder each time, P processes sharing the cases, each case loading and unloading the library, making the 8760 calls and writing the same listing and log, and nothing else |
| study, all processors against one | the study above run P times | the same study once with one worker: the ratio is P x time(all) / time(one) |
"""

NATIVE_ONLY = """\
The whole runs and the studies are measured natively only: the main-job and study benchmarks
start the stand-in host and their floors as processes with the POSIX process calls and read
their peak memory from the system's accounting of finished children. The FMU steps'
instructions are counted natively, where callgrind runs. The other programs build and run in
both builds; the FMU step benchmark loads the Windows FMU binaries by their paths, which Wine
maps.
"""

# What the FMU's step costs and why, from the measurements of its changes.
FMU_STEP = """\
## The FMU's co-simulation step

The step is three calls where the floor is one: `fmi2SetReal` of the two inputs, `fmi2DoStep`,
`fmi2GetReal` of the four outputs. Instructions per step (callgrind, the heating step of
`bench/FmuBench.cpp`): 47 in `fmi2SetReal`, 52 in `fmi2DoStep` with the model's evaluation, 50
in `fmi2GetReal`, 149 in all, against 47 to 49 for `TYPE274`; before the changes below, 73, 45
and 152 (the evaluation in the getter): 270. The model is a chain of three dependent divisions;
consecutive steps overlap only as far as the processor's window of instructions reaches, which
the floor's short step fills less (an inference: this virtual machine gives perf no hardware
counters). Fewer instructions per step is what brought the time down.

- Each value reference is checked by one comparison with the model's count and, in a setter,
  one test of a mask of the states in which that variable may be set (made at instantiation
  from the same rules); the state by one test of its bit. Refusals and their messages are out
  of line, so the calls of a step need no stack frame. Every check the standard asks for is
  still made, with the same messages.
- The outputs are computed at the end of every usual `fmi2DoStep` (and `fmi3DoStep`) instead
  of at the first getter after it, which had to check every reference a second time before it
  could evaluate. Evaluating in the setter instead was no faster and repeats the work for every
  call that sets inputs. A getter after a setter without a step still evaluates lazily.
- The FMU binaries are built with link-time optimisation and the step functions flattened, so
  that the model's evaluation (in its own unit) is inlined into the step and the variable count
  is a constant.
- A communication point equal to the FMU's time is accepted with one comparison; the tolerance
  is only computed when they differ.
- Both sides of the benchmark read the inputs from memory on every step; before, the floor's
  compiler wrote them as constants.

Measured on 2026-12-23 with 15 interleaved repetitions, medians (library, floor, ratio):
before the changes 25.3 ns, 9.97 ns, 2.54 (21:50, load average 2.3); after them 15.7 ns,
9.61 ns, 1.63; 16.0 ns, 9.87 ns, 1.62; 16.0 ns, 9.94 ns, 1.61 (22:04, load average 2.0 to 2.6);
with the load average at 8 to 9, 18.8 ns, 9.44 ns, 1.99 and 30.5 ns, 14.7 ns, 2.08. With the
outputs computed lazily in the getter, the same build otherwise: 1.97, 2.12, 1.99. A target of
1.5 against a `TYPE274` call was below the interface's own cost, the three calls: the step's
floor is now the minimal FMU of each version, and the ratio to a `TYPE274` call is a line
without a target.

With both versions on one instance core, and the step refusing a step whose end is not finite
and the setter a parameter that is not positive and finite, the step took 162 instructions
(FMI 2.0) and 183 (FMI 3.0), against 98 and 103 for the minimal FMUs. Then: the setter tests
one flag per value reference from the row of the instance's state, clear where a state sets
nothing or a value must be checked, so the state needs no test of its own; the getter trusts
current outputs, which exist only in a state that may read them; the step tests its size, its
point and its end against one limit (the stop time, or the largest finite time), and anything
unusual goes to one checked path that gives the messages of before; the refusal of a wrong
state is a tail call, so the FMI 2.0 step needs no stack frame. That gave 135 and 160. What is
left are the checks the standard asks for: the arrays of each call (and in FMI 3.0 the counts
of values and the step's four result pointers), the state, the step's size, point and end,
and whether the outputs are current, against the minimal FMU's null check and bound checks.

Then 122 (FMI 2.0) and 141 (FMI 3.0), against 98 and 103: the setter compares each value
reference once with the run of inputs that the instance's state lets through unchecked (an
offset from the first input, which wraps round below it), and a refusal there goes back over
the whole call on the checked path; outside step mode the step limit is minus infinity, so the
step needs no state test of its own; the communication point is compared without a parity
branch (a NaN point fails the next test, the end after the point) and the end is compared with
the limit in memory; the FMI 3.0 step reaches its checked path by a jump, with no stack frame,
and writes its results before the model's evaluation. Per step, FMI 2.0 pays beyond the
minimal FMU: the null tests of the two calls' arrays (8 instructions), the state through the
setter's run (one load, and one subtraction per value: 3), whether the outputs are current
(the getter's test, the step's test, the two flags written: 6), the step's three comparisons
and a copy of the point for the checked path (7), and an alignment instruction at the head of
the setter's loop (1), less the one that presets the minimal step's status (-1). FMI 3.0 adds
the test of each call's count of values (4) and of the step's four result pointers (8), which
the minimal FMU does not make, two register copies that the getter and the setter keep for
their checked paths and an alignment instruction in the getter (3), less the copy of the
minimal step's status (-1).

Then 117 (FMI 2.0) and 132 (FMI 3.0), against 98 and 103 (callgrind, 2026-12-26): the two arrays
of a getter or a setter, and the four result pointers of the FMI 3.0 step, are tested together
by the bits they have in common, none when one is null (pointers with no bit in common take the
test of each, a few instructions more, not the checked path); the FMU code's loops are not
aligned, since their padding was executed on every call. For the 32-bit build: the setter
stores by the offset it checked, from the first input held on its own, so that its loop no
longer reloads from the stack; the model takes std::abs for the cooling ratio, which mingw-w64's
math.h made an x87 instruction through memory. Computing the outputs in the setter instead, so
that neither the step nor the getter tests whether they are current, gave 112 and 127, but
under Wine it made the step slower (paired ratios of 1.24 to 1.33 and 1.44 to 1.59 against 1.14
to 1.21 and 1.16 to 1.33 for the previous binaries in the same runs), inlined into the setter or
reached by a jump from it, so the outputs are computed in the step as before.

Then 111 (FMI 2.0) and 125 (FMI 3.0), against 98 and 103 (callgrind, 2026-12-26; 32, 48 and 45
in `fmi3SetFloat64`, `fmi3DoStep` and `fmi3GetFloat64`, against 24, 39 and 40): a usual step computes the outputs
without first testing whether they are current, a test that cost every step more than the rare
step without new inputs saves; the FMI 3.0 step tests the instance in the same test of common
bits as its four result pointers; the getter no longer tests whether the outputs are current:
the instance holds how many variables, from the first on, are read without a check (all when
the outputs are current, those before the outputs when an input or a parameter was set since,
none in a state in which the version reads no variable), and each reference is compared with
that bound instead of the model's count, so that one comparison tests the reference, the state
and the outputs; inputs are set unchecked only in states that read variables, so that the
setter marks the outputs changed with one store. The variables' values follow the instance in
its allocation, so the three calls address them from the instance with no pointer to load; on
32-bit x86 that frees the register whose lack made the setter (and, with the bound, the getter)
keep the instance in a stack slot and make a stack frame. What the 32-bit step still has beyond
the minimal one: four saved registers in the setter and the getter against three, and
`fmi3DoStep` saves three and aligns its stack to 16 bytes, which it does only because its
checked path is reached from it (without that call it neither aligns nor saves the third).
Building the FMU code without sibling calls removed a stack store from the 32-bit setter but
added 4 instructions natively, so it was left out. Under Wine, nine runs of the step benchmark
alternating the Windows binaries of before and after these changes (9 interleaved repetitions
each, load average 6 to 7): medians of the runs' ratios 1.147 before and 1.111 after for FMI
2.0, 1.293 and 1.211 for FMI 3.0; both the minimal FMU's time and the ratio still change from
run to run (the minimal FMI 3.0 step 19 to 25 ns), so the Windows figures need repeating.

Then, for the 32-bit build (natively still 111 and 125 instructions, callgrind, 2026-12-26):
the getter and the setter compare each reference with a constant, the model's count of
variables or the inputs' count, as the minimal FMU does, instead of a bound read from the
instance; the state, whether the outputs are current and a call without references are tested
before the loop by one comparison of the count less one with the instance's unchecked counts
(every count or none; a count of zero wraps round past every count). No register holds a bound
through the loop, and the 32-bit setter and getter save three registers, as the minimal FMU's
do, instead of four. Under Wine that changed nothing that could be measured: 24 runs
alternating the binaries of before and after (9 interleaved repetitions each, load average 3
to 10), medians of the runs' ratios 1.109 before and 1.120 after for FMI 2.0, 1.180 and 1.179
for FMI 3.0, the runs' ratios spread from 1.0 to 1.4, the newer binary ahead in 11 and 13 of
the 24 pairs. Why the 32-bit steps align their stacks: this GCC (12, mingw-w64) aligns an i686
function's stack to 16 bytes when it makes a sibling call to a function that calls out, or
whose arguments go on the stack or in SSE registers; the jump of `fmi2DoStep` and `fmi3DoStep`
to their checked paths is such a call, whatever its arguments (the step's arguments handed
over through the instance, leaving one integer register, still aligned). Marking the callee to
align its own stack does not lower what the caller aligns; a 4-byte preferred stack boundary
for the FMU code took the alignment out of the steps but gave the setter and the getter a
stack frame and a register in a stack slot; and building the code as if its stack came
aligned (`-mno-stackrealign`) is wrong for functions that Windows callers reach with 4 bytes.
So the alignment stays. The three registers that `fmi3DoStep` saves hold its four result
pointers from their common test to their writes; testing them in two pairs, the first two
written in between, left GCC loading all four at the entry and saving the same three.

Then what asks for the alignment was found (GCC's expansion of `fmi2DoStep` in the linked 32-bit
binary): the model's code holds 16-byte SSE values, the sign mask of `std::abs` and the outputs
stored in pairs, and a function that holds them and jumps out keeps an aligned stack; the
minimal FMU's step, with the same model and no jump, drops it, and so does a step whose model
is out of line. Without the paired stores (`-fno-tree-slp-vectorize`) the step still aligns. A
step that makes its checks and then jumps to the model's evaluation out of line (a leaf, with no
frame) neither aligns nor saves a register, but under Wine it was slower: in four runs
alternating the binaries, the median times were in the ratios 1.20 against 1.14 (FMI 2.0) and
1.16 against 1.04 (FMI 3.0), so the model stays inside the step.
"""

INTRODUCTION = """\
# Benchmarks

Every figure is the time of a piece of work done by the library divided by the time of its
floor, the least any implementation of the same interface can spend on the same work, both
measured in the same run of the same program. The programs use one small timing harness in both
builds (`bench/harness`, the part of Google Benchmark's interface that they need; Google
Benchmark itself is packaged for the native build only): each case's iteration count is set
once so that a repetition lasts at least the minimum time, then the repetitions of all cases of
a program run in rounds, every case once per round in an order shuffled for each round; each
program runs in several processes, taking turns with the others, so that where the system
places a process's libraries and which core it gets fall on every case alike. On this machine
a repetition's time jumps between two levels (up to 1.8 times apart) as the load of the
neighbouring cores changes, for a few seconds at a time; a figure's ratio is therefore the
median of the ratios of repetitions made in the same round, which saw the same state. Natively the time is
the process's CPU time (wall time for the whole-process figure); under Wine it is wall time,
because Wine's process times advance in steps of the system tick. Absolute times on this
shared machine drift by tens of percent from run to run; the ratios are what the targets are
about.

Reproduce, and rewrite this file from the run (builds `build/bench` natively and
`build/bench-windows` for Windows with `-DTYPE274_BENCHMARKS=ON`, runs every program, the
Windows ones under Wine; exits non-zero when a figure is outside its target or was not
measured):

    bench/measure.sh --write [REPETITIONS] [PROCESSES] [MIN_TIME]

Resolution: at a few nanoseconds a call's time also depends on where the system puts the code
and data (which the library does not choose). Byte-identical functions in two libraries have
been seen to differ by 10 % natively (whichever library the process loaded first) and by 25 %
under Wine within one program, and to agree within 3 % in another; a figure of that size at
that scale is worth a look at the machine code before the library is blamed.

The test command runs each benchmark once for a few iterations (`smoke_*` in ctest, no timing
asserted), so that they keep building and running.
"""


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def load(results, build):
    """Every repetition of every case of one build, by case name: its time (ns) and its rate if
    it counts messages, keyed by the process (file) and round it ran in; the memory and time per
    step of whole runs; and the failed cases."""
    samples, counters, failed = {}, {}, {}
    folder = os.path.join(results, build)
    if not os.path.isdir(folder):
        return samples, counters, failed
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(folder, name)) as handle:
            try:
                runs = json.load(handle)["benchmarks"]
            except (ValueError, KeyError):
                failed[name] = "no results"
                continue
        for run in runs:
            case = run["run_name"].removesuffix("/real_time")
            if run.get("error_occurred"):
                failed[case] = run.get("error_message", "")
                continue
            if run.get("run_type") != "iteration":
                continue
            wall = build == "windows" or run["run_name"].endswith("/real_time")
            time = run["real_time"] if wall else run["cpu_time"]
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
            samples.setdefault(case, {})[(name, run.get("repetition_index", 0))] = (time * scale, run.get("messages/s"))
            whole = counters.setdefault(case, {})
            if "peak_MB" in run:
                whole.setdefault("peak_MB", []).append(run["peak_MB"])
            if "per_step" in run:  # seconds per step
                whole.setdefault("ns_per_step", []).append(run["per_step"] * 1e9)
    return samples, counters, failed


def compare(library, floor):
    """Median times of both cases and the median of the ratios of the runs made in the same
    round of the same process, which saw the machine in the same state."""
    paired = [library[key][0] / floor[key][0] for key in library if key in floor]
    return median([time for time, _ in library.values()]), median([time for time, _ in floor.values()]), \
        median(paired), len(paired)


def shown(nanoseconds):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if nanoseconds >= size:
            return f"{nanoseconds / size:.3g} {unit}"
    return f"{nanoseconds:.3g} ns"


def table(build, samples, failed, out):
    """The figures of one build; the list of figures outside their target or not measured."""
    problems, not_measured, pairs, counts = [], [], set(), {}
    out.append("| Figure | Library | Floor | Ratio | Target | Within |")
    out.append("|---|---|---|---|---|---|")
    for figure, library_case, floor_case, target, builds in FIGURES:
        if library_case not in samples or floor_case not in samples:
            if build in builds:
                not_measured.append(figure)
            continue
        library, floor, ratio, paired = compare(samples[library_case], samples[floor_case])
        pairs.add(paired)
        counts.setdefault(figure.split(",")[0], paired)
        within = target is None or ratio <= target
        if not within:
            problems.append(f"{figure} ({build}): {ratio:.3f}, target {target}")
        mark = "—" if target is None else ("yes" if within else "**no**")
        limit = "—" if target is None else f"≤ {target}"
        out.append(f"| {figure} | {shown(library)} | {shown(floor)} | {ratio:.3f} | {limit} | {mark} |")
    usual = max(sorted(pairs), key=list(counts.values()).count) if pairs else 0
    fewer = [f"{count} for {figure}" for figure, count in counts.items() if count != usual]
    out.append(f"\nTimes are medians of {usual} repetitions per case{' (' + ', '.join(fewer) + ')' if fewer else ''}; "
               "a ratio is the median of the ratios of the library's and the floor's repetitions made in the same "
               "round of the same process.")
    for figure, library_case, floor_case, _, _ in FIGURES:
        rates = [[rate for _, rate in samples.get(case, {}).values() if rate] for case in (library_case, floor_case)]
        if rates[0] and rates[1]:
            out.append(f"\n{figure}: {median(rates[0]):,.0f} messages/s through the library, "
                       f"{median(rates[1]):,.0f} for the floor.")
    if not_measured:
        out.append(f"\nNot measured in this build: {', '.join(not_measured)}.")
        problems += [f"{figure} ({build}): not measured" for figure in not_measured]
    for case, message in sorted(failed.items()):
        out.append(f"\nFailed: {case}: {message}")
        problems.append(f"{case} ({build}): failed")
    return problems


def instruction_table(results, out):
    """The instructions of one ordinary call or step against each floor's; the list of figures
    outside their target or not measured."""
    problems = []
    out.append("\n| Instructions per call (callgrind) | Library | Floor | Ratio | Target | Within |")
    out.append("|---|---|---|---|---|---|")
    for file, steps, figures in INSTRUCTION_COUNTS:
        try:
            with open(os.path.join(results, file)) as handle:
                counts = json.load(handle)
        except (OSError, ValueError):
            counts = {}
        for step in steps:
            for name, side, target in figures:
                figure = f"{step}, {name}"
                library, floor = counts.get(step, {}).get("library"), counts.get(step, {}).get(side)
                if not library or not floor:
                    problems.append(f"{figure}, instructions (native): not measured")
                    continue
                ratio = library / floor
                within = target is None or ratio <= target
                if not within:
                    problems.append(f"{figure}, instructions (native): {ratio:.3f}, target {target}")
                mark = "—" if target is None else ("yes" if within else "**no**")
                limit = "—" if target is None else f"≤ {target}"
                out.append(f"| {figure} | {library:g} | {floor:g} | {ratio:.3f} | {limit} | {mark} |")
    return problems


def whole_runs(counters, out):
    """Time per step and peak memory of the whole runs measured in this build."""
    rows = []
    for run in WHOLE_RUNS:
        library, floor = counters.get(f"{run}/library", {}), counters.get(f"{run}/floor", {})
        if not library.get("ns_per_step") or not floor.get("ns_per_step"):
            continue
        rows.append(f"| {run} | {median(library['ns_per_step']):.0f} ns | {median(floor['ns_per_step']):.0f} ns | "
                    f"{max(library.get('peak_MB', [0])):.1f} MB | {max(floor.get('peak_MB', [0])):.1f} MB |")
    if rows:
        out.append("\n| Whole run | Per step, host | Per step, floor | Peak memory, host | Peak memory, floor |")
        out.append("|---|---|---|---|---|")
        out += rows


def study_worker_memory(counters, out):
    """One study worker's peak memory over 1,000 and over 10,000 cases; the problem when it grows."""
    many, few = counters.get("study worker/library", {}), counters.get("study worker/floor", {})
    if not many.get("peak_MB") or not few.get("peak_MB"):
        return []
    grown = max(many["peak_MB"]) - max(few["peak_MB"])
    within = grown <= STUDY_WORKER_GROWTH_MB
    out.append(f"\nA study worker's peak memory: {max(few['peak_MB']):.1f} MB after 1,000 cases, "
               f"{max(many['peak_MB']):.1f} MB after 10,000 (target: at most {STUDY_WORKER_GROWTH_MB:g} MB more; "
               f"{'within' if within else '**not within**'}); {median(many['ns_per_step']) / 1e6:.2f} ms per case "
               "with one worker.")
    return [] if within else [f"study worker memory: {grown:.1f} MB more after 10,000 cases"]


# The same runs as a user who picks another way makes them (a line without a target): each year
# and the cases of its time per step through type274-run and through the FMU in our importer.
OTHER_WAYS = [("built-in year (8,760 steps)", "built-in year/type274-run", "built-in year/FMU importer"),
              ("one-minute year (525,600 steps)", "one-minute year/library", "one-minute year/FMU importer")]


def other_ways(counters, out):
    """Time per step of each year through type274-run and through the FMU in our importer."""
    rows = []
    for year, host, importer in OTHER_WAYS:
        through_host = counters.get(host, {}).get("ns_per_step")
        through_importer = counters.get(importer, {}).get("ns_per_step")
        if not through_host or not through_importer:
            continue
        rows.append(f"| {year} | {median(through_host):.0f} ns | {median(through_importer):.0f} ns |")
    if rows:
        out.append("\nThe same run as a user who picks another way makes it, from start to exit of the process "
                   "(no target): through `type274-run` (`--input`, `--output`), and through the FMI 2.0 FMU's "
                   "binary in our own importer (`bench/FmuImporter.cpp`: the series read from CSV, at each "
                   "communication point a step, the inputs set, the outputs read, the row written as "
                   "`type274-run` writes it).\n")
        out.append("| Year | Per step, type274-run | Per step, FMU in our importer |")
        out.append("|---|---|---|")
        out += rows


def tool(*command):
    try:
        return subprocess.run(command, check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return ""


def elf_footprint(path):
    sizes = tool("size", path).splitlines()
    text, data, bss = (int(value) for value in sizes[1].split()[:3]) if len(sizes) > 1 else (0, 0, 0)
    relocations = tool("readelf", "-rW", path)
    relative = len(re.findall(r"R_X86_64_RELATIVE", relocations))
    symbolic = len(re.findall(r"R_X86_64_(?:JUMP_SLOT|GLOB_DAT|64)\s", relocations))
    needs = re.findall(r"\(NEEDED\).*\[(.+)\]", tool("readelf", "-d", path))
    return text, data, bss, f"{relative} relative, {symbolic} by name", ", ".join(needs)


def pe_footprint(path):
    sizes = tool("i686-w64-mingw32-size", path).splitlines()
    text, data, bss = (int(value) for value in sizes[1].split()[:3]) if len(sizes) > 1 else (0, 0, 0)
    dump = tool("i686-w64-mingw32-objdump", "-p", path)
    base = len(re.findall(r"\bHIGHLOW$", dump, re.M))
    imported = len(re.findall(r"^\t[0-9a-f]+\s+\d+\s+\S+$", dump, re.M))
    needs = re.findall(r"DLL Name: (\S+)", dump)
    return text, data, bss, f"{base} base, {imported} functions imported", ", ".join(needs)


def footprint(native, windows, out):
    out.append("| File | text | data | bss | file size | relocations | needs |")
    out.append("|---|---|---|---|---|---|---|")
    files = [(native, name, elf_footprint) for name in ("libType274.so", "libType274Shape.so", "libType274Floor.so")]
    files += [(windows, name, pe_footprint) for name in ("Type274.dll", "Type274Shape.dll", "Type274Floor.dll")]
    for build, name, measure in files:
        path = os.path.join(build, "bin", name)
        if not os.path.exists(path):
            continue
        text, data, bss, relocations, needs = measure(path)
        out.append(f"| {name} | {text:,} | {data:,} | {bss:,} | {os.path.getsize(path):,} | {relocations} | {needs} |")
    out.append("\n`Type274Shape` is the loading floor, `Type274Floor` the floor of the component and the scalar "
               "query. The DLL's text holds the C and C++ run-time support linked in statically, so that it "
               "imports only KERNEL32 and msvcrt.")


def component_calls(native, out):
    code = tool("objdump", "-d", "--no-show-raw-insn", os.path.join(native, "bin", "libType274.so"))
    # The routine's body and its cold part, and what they call or jump to outside themselves.
    bodies = re.findall(r"<(TYPE274(?:\.cold)?)>:\n(.*?)\n\n", code, re.S)
    calls = [f"{name}: " + re.sub(r"^\s*[0-9a-f]+:\s*", "", line) for name, body in bodies
             for line in body.splitlines()
             if re.search(r"\scall", line) or re.search(r"\sjmp\s+[0-9a-f]+ <(?!TYPE274[+>.])", line)]
    out.append("No call inside the library goes through the dynamic linker (the test `library_calls_bind_inside`). "
               "`TYPE274`'s calls and jumps out of its body in `libType274.so`, all on the initialisation call, "
               "which its cold part hands to the out-of-line initialisation by a tail call:\n")
    out.append("```\n" + ("\n".join(calls) or "(none)") + "\n```")


def main(results, native, windows):
    with open(os.path.join(results, "context.json")) as handle:
        context = json.load(handle)
    out = [INTRODUCTION, "## The run\n",
           f"Run of {context['started']} on {context['processors']} processors ({context['processor']}): each "
           f"program in {context['processes']} processes of {context['repetitions']} interleaved repetitions, "
           f"each of at least {context['min_time']} s; load average "
           f"(1, 5, 15 minutes) at the start {context['load_before']}, at the end {context['load_after']}.\n"]
    problems = []
    for build, title in (("native", "Native build (`libType274.so`)"), ("windows", "Windows build (`Type274.dll` under Wine)")):
        samples, counters, failed = load(results, build)
        out.append(f"### {title}\n")
        problems += table(build, samples, failed, out)
        if build == "native":
            problems += instruction_table(results, out)
        whole_runs(counters, out)
        other_ways(counters, out)
        problems += study_worker_memory(counters, out)
        out.append("")
    out.append("## Outside the target or not measured\n")
    out.append("\n".join(f"- {problem}" for problem in problems) if problems else "None: every figure is within its target.")
    out.append("")
    out.append(FMU_STEP)
    out.append("## What each floor is\n")
    out.append(FLOORS)
    out.append(NATIVE_ONLY)
    out.append("## Footprint\n")
    footprint(native, windows, out)
    out.append("")
    component_calls(native, out)
    sys.stdout.write("\n".join(out) + "\n")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
