#!/usr/bin/env bash
# The main job: builds the library and the stand-in host type274-run natively, then runs one
# heat pump unit through the built-in year of 8760 hourly steps and prints the summary. The
# outputs CSV, the listing, the log, the report (HTML) and the monthly table go to build/run/.
# Installs only what the library and the tool need: of the npm packages, the chart library
# that the report embeds, not the tests' browser driver.
# TYPE274_JOBS sets the number of parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TYPE274_BUILD_DIR:-build/native}"
jobs="${TYPE274_JOBS:-$(nproc)}"

scripts/install-deps.sh library
# A new tree leaves the tests out, which need more than the library; a tree the test command
# configured keeps its settings.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTYPE274_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$jobs" --target type274-run
mkdir -p build/run
"$build/bin/type274-run" --workdir build/run --output type274-outputs.csv --listing listing.txt \
  --report type274-report.html --monthly type274-months.csv
