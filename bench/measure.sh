#!/usr/bin/env bash
# Builds the benchmarks and both libraries, runs every benchmark with interleaved repetitions
# and prints the figures of BENCHMARKS.md: each ratio against its floor, measured in the same
# run, and the libraries' footprint. Run it when the machine is otherwise quiet.
# Usage: bench/measure.sh [REPETITIONS]   (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-15}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
started=$(date -u '+%Y-%m-%d %H:%M UTC')
native=build/bench
windows=build/bench-windows

cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTYPE274_BENCHMARKS=ON >/dev/null
cmake --build "$native" >/dev/null
cmake -S . -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTYPE274_TESTS=OFF \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build "$windows" --target Type274 >/dev/null

results="$native/bench-results"
rm -rf "$results"
mkdir -p "$results"
for program in component_bench query_bench label_bench messages_bench load_bench main_job_bench; do
  "$native/bin/$program" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=json --benchmark_out_format=json \
    --benchmark_out="$results/$program.json" >/dev/null
done

echo "Run of $started on $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs));" \
     "load average at the start: $load_before"
echo
status=0
bench/report.py "$results"/*.json || status=$?

echo
echo "Footprint (bytes):"
echo
echo '```'
size "$native/bin/libType274.so"
i686-w64-mingw32-size "$windows/bin/Type274.dll" | tail -1
echo "Type274.dll file size: $(stat -c %s "$windows/bin/Type274.dll")"
echo '```'
echo
echo "TYPE274's calls in libType274.so:"
echo
echo '```'
objdump -d --no-show-raw-insn "$native/bin/libType274.so" | awk '/<TYPE274>:/,/^$/' | grep -E '\scall' | sed 's/^ *[0-9a-f]*:\s*//'
echo '```'
exit "$status"
