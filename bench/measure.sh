#!/usr/bin/env bash
# Builds the benchmarks natively and for Windows, runs every program (the Windows ones under
# Wine) with interleaved repetitions, and prints BENCHMARKS.md as this run gives it; with
# --write it also rewrites BENCHMARKS.md. Exits non-zero when a figure misses its target or was
# not measured. Run it when the machine is otherwise quiet.
# Each program runs in PROCESSES processes of REPETITIONS repetitions each, so that the medians
# also take in where the system places each process's stack, libraries and core.
# Usage: bench/measure.sh [--write] [REPETITIONS (5)] [PROCESSES (5)] [MIN_TIME in s (0.1)]
# TYPE274_JOBS sets the number of parallel jobs of the builds (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
# The counting scripts import each other; no compiled copies of them are left beside the sources.
export PYTHONDONTWRITEBYTECODE=1
write=false
if [[ "${1:-}" == "--write" ]]; then
  write=true
  shift
fi
repetitions=${1:-5}
processes=${2:-5}
min_time=${3:-0.1}
native=build/bench
windows=build/bench-windows
results="$native/bench-results"
jobs="${TYPE274_JOBS:-$(nproc)}"

# What the builds and the programs print goes to files beside the results, not to the terminal.
logs="$native/bench-logs"
mkdir -p "$native"
rm -rf "$logs"
mkdir -p "$logs"
cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTYPE274_BENCHMARKS=ON -DTYPE274_TESTS=OFF \
      >"$logs/configure-native.txt"
cmake --build "$native" -j "$jobs" >"$logs/build-native.txt"
cmake -S . -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTYPE274_BENCHMARKS=ON -DTYPE274_TESTS=OFF \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >"$logs/configure-windows.txt"
cmake --build "$windows" -j "$jobs" >"$logs/build-windows.txt"

export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"
wineserver --persistent 2>"$logs/wineserver.txt" || true
trap 'wineserver --kill 2>>"$logs/wineserver.txt" || true' EXIT
wineboot --init >"$logs/wineboot.txt" 2>&1 || true

rm -rf "$results"
mkdir -p "$results/native" "$results/windows"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
started=$(date -u '+%Y-%m-%d %H:%M UTC')
flags=(--benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time"
       --benchmark_enable_random_interleaving=true)

# Every benchmark program that the build made, each process writing its JSON beside the others;
# the programs take turns, so that a slow spell of the machine does not fall on one alone.
for process in $(seq "$processes"); do
  for program in "$native"/bin/*_bench; do
    name=$(basename "$program")
    [[ "$name" == study_bench ]] && continue  # whole studies of seconds each, measured once below
    "$program" "${flags[@]}" --benchmark_out="$PWD/$results/native/$name.$process.json" \
      >"$logs/$name.$process.txt" 2>&1 || true
  done
  for program in "$windows"/bin/*_bench.exe; do
    name=$(basename "$program" .exe)
    # Run from the results folder, so that the Windows program writes there by a relative name.
    (cd "$results/windows" && wine "$OLDPWD/$program" "${flags[@]}" --benchmark_out="$name.$process.json" \
      >"$OLDPWD/$logs/$name.windows.$process.txt" 2>&1) || true
  done
done
# Ten years of minute steps, once: how time per step and memory grow with the series.
if [[ -x "$native/bin/main_job_bench" ]]; then
  "$native/bin/main_job_bench" --ten-years --benchmark_filter='ten minute years' --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_out="$PWD/$results/native/main_job_bench.ten-years.json" \
    >"$logs/main_job_bench.ten-years.txt" 2>&1 || true
fi

# Whole studies on every processor, once: each repetition takes about a minute.
if [[ -x "$native/bin/study_bench" ]]; then
  "$native/bin/study_bench" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
    --benchmark_out="$PWD/$results/native/study_bench.json" >"$logs/study_bench.txt" 2>&1 || true
fi

# The component's instructions per call against its floors', under callgrind (unaffected by load).
if [[ -x "$native/bin/component_instructions" ]]; then
  bench/count_instructions.py "$native/bin/component_instructions" "$results/instructions.json" \
    >"$logs/count_instructions.txt" 2>&1 || true
fi

# The FMU steps' instructions against the minimal FMU's, under callgrind (unaffected by load).
if [[ -x "$native/bin/fmu_instructions" ]]; then
  bench/count_fmu_instructions.py "$native/bin/fmu_instructions" "$results/fmu_instructions.json" \
    >"$logs/count_fmu_instructions.txt" 2>&1 || true
fi

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
cat > "$results/context.json" <<JSON
{"started": "$started", "processors": $(nproc), "processor": "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)",
 "repetitions": $repetitions, "processes": $processes, "min_time": $min_time, "load_before": "$load_before", "load_after": "$load_after"}
JSON

status=0
bench/report.py "$results" "$native" "$windows" > "$results/BENCHMARKS.md" || status=$?
cat "$results/BENCHMARKS.md"
if $write; then
  cp "$results/BENCHMARKS.md" BENCHMARKS.md
fi
exit "$status"
