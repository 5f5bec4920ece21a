#!/usr/bin/env bash
# scripts/study-slurm.sh against stand-ins for sbatch and scancel that record what they are
# given: where --array goes, that the other options go to both jobs, the merge job's
# dependency, the task and merge scripts run with the tool's arguments (paths with blanks
# intact, the workers from the CPUs Slurm gives), the printed ids, and a refused merge job
# cancelling the array. Needs no cluster.
# Usage: tests/cluster/submission-test.sh
set -euo pipefail
submit_script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/study-slurm.sh"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/type274-submission.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0
check() {
  local what="$1"
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

# The stand-ins: sbatch keeps each submission's arguments (one a line) and script, and answers
# with an id and a cluster name as --parsable does on a federation; REFUSE names a submission
# to refuse. scancel keeps its arguments. The tool prints its arguments, one a line.
mkdir -p "$scratch/bin" "$scratch/study folder"
cat > "$scratch/bin/sbatch" <<'STANDIN'
#!/usr/bin/env bash
count=$(ls "$RECORDS" | grep -c '\.args$' || true)
submission=$((count + 1))
printf '%s\n' "$@" > "$RECORDS/$submission.args"
cat > "$RECORDS/$submission.script"
if [ "$submission" = "${REFUSE:-}" ]; then echo "sbatch: error: refused" >&2; exit 1; fi
echo "$((100 + submission));federation"
STANDIN
cat > "$scratch/bin/scancel" <<'STANDIN'
#!/usr/bin/env bash
echo "$@" >> "$RECORDS/cancelled"
STANDIN
cat > "$scratch/tool" <<'STANDIN'
#!/usr/bin/env bash
printf '%s\n' "$@"
STANDIN
chmod +x "$scratch/bin/sbatch" "$scratch/bin/scancel" "$scratch/tool"
touch "$scratch/study folder/my cases.csv"
cases="$scratch/study folder/my cases.csv"
out="$scratch/study folder/the study"

# Submits with the options in a fresh record folder; leaves the output in $submitted.
submit() {
  export RECORDS="$scratch/records"
  rm -rf "$RECORDS"
  mkdir -p "$RECORDS"
  submitted="$(PATH="$scratch/bin:$PATH" TYPE274_RUN="$scratch/tool" "$submit_script" "$@" 2>&1)"
}
has_line() { grep -qxF -- "$2" "$1"; }
lacks_match() { ! grep -q -- "$2" "$1"; }

# The array's tasks as each way of giving them sets them, and the shared options.
while read -r expected options; do
  # shellcheck disable=SC2086  # the options are words
  submit "$cases" "$out" $options
  check "$options: the array job runs tasks $expected" has_line "$RECORDS/1.args" "--array=$expected"
  check "$options: the merge job is no array" lacks_match "$RECORDS/2.args" "^--array\|^-a"
  check "$options: the merge job waits for the array" has_line "$RECORDS/2.args" "--dependency=afterany:101"
  for job in 1 2; do
    check "$options: job $job gets the shared options" has_line "$RECORDS/$job.args" "--partition=short"
  done
  check "$options: both ids are printed" [ "$submitted" = $'array job 101\nmerge job 102' ]
done <<'CASES'
1-8 --partition=short
2-5 --array=2-5 --partition=short
3-9 --partition=short --array 3-9
0-4%2 -a 0-4%2 --partition=short
1-6 --partition=short -a1-6
CASES

# The scripts run the tool on the absolute paths, with the CPUs that Slurm gives the task.
submit "$cases" "$out"
check "the scripts start with #!" [ "$(head -c 2 "$RECORDS/1.script")$(head -c 2 "$RECORDS/2.script")" = "#!#!" ]
while read -r workers environment; do
  shard="$(env -u SLURM_CPUS_PER_TASK -u SLURM_JOB_CPUS_PER_NODE $environment bash "$RECORDS/1.script")"
  check "a task with $environment runs its shard with $workers workers" \
    [ "$shard" = "$(printf '%s\n' study "$cases" --out "$out" --shard slurm --jobs "$workers")" ]
done <<'CASES'
3 SLURM_CPUS_PER_TASK=3 SLURM_JOB_CPUS_PER_NODE=8
2 SLURM_JOB_CPUS_PER_NODE=2(x3)
CASES
check "the merge job merges the study's folder" \
  [ "$(bash "$RECORDS/2.script")" = "$(printf '%s\n' study --merge "$out")" ]
check "the jobs' output goes to the study's folder" has_line "$RECORDS/1.args" "--output=$out/slurm/%x-%A_%a.out"

# A refused merge job cancels the array job; a missing cases file submits nothing.
REFUSE=2 submit "$cases" "$out" || true
check "a refused merge job cancels the array job" has_line "$RECORDS/cancelled" "101"
submit "$scratch/no such cases.csv" "$out" || true
check "a missing cases file submits nothing" [ ! -e "$RECORDS/1.args" ]

echo "$failures failed"
[ "$failures" -eq 0 ]
