#!/usr/bin/env bash
# The main job: builds the library and the stand-in host type274-run natively, then runs one
# heat pump unit through the built-in year of 8760 hourly steps and prints the summary. The
# outputs CSV, the listing, the log, the report (HTML) and the monthly table go to build/run/.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TYPE274_BUILD_DIR:-build/native}"

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target type274-run
mkdir -p build/run
"$build/bin/type274-run" --workdir build/run --output type274-outputs.csv --listing listing.txt \
  --report type274-report.html --monthly type274-months.csv
