#!/usr/bin/env bash
# Installs what is missing, builds the native library, the sanitizer, fuzz and 32-bit Windows
# trees and runs every test: natively, and the Windows programs under Wine; then installs the
# library and builds its consumers against the installed files, and runs a study on a
# single-node Slurm cluster of its own.
# Usage: scripts/test.sh [STAGE...]   (all stages, in this order, by default)
# TYPE274_JOBS sets the number of parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${TYPE274_JOBS:-$(nproc)}"

# The stages: a name, and the command that runs it.
stages=()
declare -A stage_commands
stage() { stages+=("$1"); stage_commands[$1]="$2"; }

stage_native() {
  cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DTYPE274_TESTS=ON -DTYPE274_BENCHMARKS=ON
  cmake --build build/native -j "$jobs"
  ctest --test-dir build/native -j "$jobs" --output-on-failure
}

stage_sanitize() {
  cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTYPE274_SANITIZE=ON
  cmake --build build/sanitize -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize -j "$jobs" --output-on-failure
}

# A short run of each fuzz target from its committed corpus, failing on any finding.
stage_fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTYPE274_FUZZ=ON
  cmake --build build/fuzz -j "$jobs"
  fuzz/fuzz-all.sh build/fuzz 10
}

# One wine server for the whole run, so that each Windows program starts quickly; it may
# already be running for this prefix.
start_wine() {
  export WINEDEBUG=-all
  export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"
  if [ -z "${wine_started:-}" ]; then
    wineserver --persistent 2>/dev/null || true
    trap 'wineserver --kill || true' EXIT
    wineboot --init >/dev/null 2>&1 || true
    wine_started=1
  fi
}

# The product built with the win32 thread flavour, its test programs with the posix flavour in
# build/windows/test-programs; one ctest runs them all under Wine.
stage_windows() {
  start_wine
  cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DTYPE274_BENCHMARKS=ON
  cmake --build build/windows -j "$jobs"
  ctest --test-dir build/windows -j "$jobs" --output-on-failure
  # The Windows tool writes the same report as the native one.
  cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build/native -j "$jobs" --target type274-run
  node tests/report/SameReportUnderWine.mjs --native build/native/bin/type274-run --windows build/windows/bin/type274-run.exe
}

# Installs the native and the Windows builds into temporary prefixes and builds and runs the
# consumers against them (the trees are built first when a stage before has not).
stage_install() {
  start_wine
  cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build/native -j "$jobs"
  cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DTYPE274_BENCHMARKS=ON
  cmake --build build/windows -j "$jobs"
  tests/consumers/test-consumers.sh build/native build/windows
}

# The FMUs of both platforms in build/fmu (scripts/fmu.sh), and the importer tests on them,
# natively and under Wine.
stage_fmu() {
  start_wine
  scripts/fmu.sh
  TYPE274_FMU_DIR="$PWD/build/fmu" ctest --test-dir build/native -L fmu -j "$jobs" --output-on-failure
  TYPE274_FMU_DIR="$PWD/build/fmu" ctest --test-dir build/windows -L fmu -j "$jobs" --output-on-failure
}

# A single-node Slurm cluster of its own runs a study through scripts/study-slurm.sh; its
# study.csv must be that of a local run (tests/cluster/study-on-cluster.sh).
stage_cluster() {
  cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build/native -j "$jobs" --target type274-run
  tests/cluster/study-on-cluster.sh build/native/bin/type274-run
}

stage native stage_native
stage sanitize stage_sanitize
stage fuzz stage_fuzz
stage windows stage_windows
stage install stage_install
stage fmu stage_fmu
stage cluster stage_cluster

selected=("$@")
[ ${#selected[@]} -gt 0 ] || selected=("${stages[@]}")
for name in "${selected[@]}"; do
  if [ -z "${stage_commands[$name]:-}" ]; then
    echo "unknown stage '$name'; the stages are: ${stages[*]}" >&2
    exit 2
  fi
done

scripts/install-deps.sh
for name in "${selected[@]}"; do
  echo "== $name"
  ${stage_commands[$name]}
done
