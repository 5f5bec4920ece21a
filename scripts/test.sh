#!/usr/bin/env bash
# Installs what is missing, builds the native library and the 32-bit Windows DLL, and runs
# every test: natively, and the Windows programs under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh

echo "== native build and tests"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DTYPE274_BENCHMARKS=ON
cmake --build build/native -j "$jobs"
ctest --test-dir build/native -j "$jobs" --output-on-failure

echo "== native build and tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTYPE274_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize -j "$jobs" --output-on-failure

echo "== fuzz targets: a short run of each from its committed corpus, failing on any finding"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTYPE274_FUZZ=ON \
  -DTYPE274_TESTS=OFF
cmake --build build/fuzz -j "$jobs"
fuzz/run.sh build/fuzz 10

echo "== 32-bit Windows build and tests under Wine"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
cmake --build build/windows -j "$jobs"
# One wine server for the whole run, so that each test process starts quickly; it may already
# be running for this prefix.
wineserver --persistent 2>/dev/null || true
trap 'wineserver --kill || true' EXIT
wineboot --init >/dev/null 2>&1 || true
ctest --test-dir build/windows -j "$jobs" --output-on-failure
# The Windows tool writes the same report as the native one.
node tests/report/SameReportUnderWine.mjs --native build/native/bin/type274-run --windows build/windows/bin/type274-run.exe
