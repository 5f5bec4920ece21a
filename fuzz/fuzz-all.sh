#!/usr/bin/env bash
# Runs every fuzz target of a build for a while, one after the other, each from its committed
# corpus, and fails on the first finding (a sanitizer report, a broken property, a crash, a
# timeout or running out of memory).
# Usage: fuzz/fuzz-all.sh BUILD_DIR SECONDS_PER_TARGET [libFuzzer options...]
# New inputs go to a scratch corpus; the committed one is only read. Findings are kept in
# BUILD_DIR/fuzz-artifacts.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
targets=("$build"/bin/fuzz_*)
if [ ! -x "${targets[0]}" ]; then
  echo "no fuzz target in $build/bin" >&2
  exit 1
fi

for program in "${targets[@]}"; do
  target="$(basename "$program")"
  seeds="$root/fuzz/corpus/$target"
  if [ ! -d "$seeds" ]; then
    echo "$target: no corpus in $seeds" >&2
    exit 1
  fi
  work="$(mktemp -d)"
  log="$build/$target.log"
  # The targets change to a scratch directory of their own, so every path given is absolute.
  # The inputs are structured, so they get their full length from the start.
  if ! nice "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -len_control=0 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$@" "$work" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$target: FINDING; the input is in $artifacts, the whole output in $log" >&2
    rm -rf "$work"
    exit 1
  fi
  rm -rf "$work"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  coverage="$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)"
  echo "$target: ${runs:-?} runs in ${seconds} s, ${coverage:-no coverage line}, no finding"
done
