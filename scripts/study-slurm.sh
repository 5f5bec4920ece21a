#!/usr/bin/env bash
# Runs a study on a Slurm cluster: one array job whose tasks each run their share of the cases
# (`type274-run study CASES.csv --out DIR --shard slurm`), and a merge job that starts when
# every task has ended, however it ended, and builds DIR/study.csv and DIR/study.html
# (`type274-run study --merge DIR`). Prints both job ids; the jobs' own output goes to
# DIR/slurm/.
# Usage: scripts/study-slurm.sh CASES.csv DIR [sbatch options]
#   --array=SPEC (or -a SPEC) among the options sets the array's tasks (1-8 by default); the
#   other options go to both jobs. Each task runs as many workers as Slurm gives it CPUs.
#   TYPE274_RUN names the tool (by default the build's build/native/bin/type274-run). The
#   cases file, its series, DIR and the tool with its library must be where every node sees
#   them at the same paths.
set -euo pipefail

usage() {
  echo "usage: $0 CASES.csv DIR [sbatch options]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
cases_file="$1"
study_dir="$2"
shift 2
[ -f "$cases_file" ] || { echo "$0: no cases file $cases_file" >&2; exit 2; }

# A share of the cases for each of a few nodes, unless the options say otherwise.
array="1-8"
shared_options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --array=*) array="${1#--array=}" ;;
    --array|-a) [ $# -ge 2 ] || usage; array="$2"; shift ;;
    -a*) array="${1#-a}" ;;
    *) shared_options+=("$1") ;;
  esac
  shift
done

# Every path as the nodes see it: absolute.
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
cases_file="$(absolute "$cases_file")"
mkdir -p "$study_dir/slurm"
study_dir="$(cd "$study_dir" && pwd)"
tool="${TYPE274_RUN:-$(cd "$(dirname "$0")/.." && pwd)/build/native/bin/type274-run}"
case "$tool" in
  */*) tool="$(absolute "$tool")"; [ -x "$tool" ] || { echo "$0: the tool $tool is not there" >&2; exit 2; } ;;
esac

# sbatch --parsable prints the id, and the cluster's name after a ';' on a federation.
submit() {
  local printed
  printed="$(sbatch --parsable "$@")" || return
  echo "${printed%%;*}"
}

# The workers of a task: the CPUs Slurm gave it, per task or else on its node ("2(x3)" names
# the count of each of three nodes).
array_job="$(submit --job-name=type274-study --array="$array" --output="$study_dir/slurm/%x-%A_%a.out" \
  "${shared_options[@]}" <<SCRIPT
#!/bin/bash
workers="\${SLURM_CPUS_PER_TASK:-\${SLURM_JOB_CPUS_PER_NODE%%(*}}"
exec $(printf '%q' "$tool") study $(printf '%q' "$cases_file") --out $(printf '%q' "$study_dir") --shard slurm --jobs "\$workers"
SCRIPT
)"
# Without its merge job the array's work would wait for a merge by hand: cancel it instead.
if ! merge_job="$(submit --job-name=type274-study-merge --dependency="afterany:$array_job" \
  --output="$study_dir/slurm/%x-%j.out" "${shared_options[@]}" <<SCRIPT
#!/bin/bash
exec $(printf '%q' "$tool") study --merge $(printf '%q' "$study_dir")
SCRIPT
)"; then
  scancel "$array_job" || true
  echo "$0: the merge job was refused, so the array job $array_job is cancelled" >&2
  exit 1
fi
echo "array job $array_job"
echo "merge job $merge_job"
