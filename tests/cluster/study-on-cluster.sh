#!/usr/bin/env bash
# A study on a real Slurm cluster: starts a single-node cluster of its own in a temporary
# folder (munge with a key and socket of its own, slurmctld and slurmd on free ports of their
# own, the node with this machine's processors), runs a study of a few hundred cases as an
# array of 8 tasks through scripts/study-slurm.sh, waits for the merge job, and checks that
# its study.csv and exit status are those of a local run with --jobs. Stops everything it
# started, by process id, however it ends. Needs root and Debian's slurm-wlm and munge.
# Usage: tests/cluster/study-on-cluster.sh PATH/type274-run
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH/type274-run" >&2; exit 2; }
tool="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
repository="$(cd "$(dirname "$0")/../.." && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "FAILED: the cluster's daemons need root" >&2; exit 1; }

array_tasks=8
# How long the daemons may take to come up, and the jobs to run, in seconds.
start_timeout=60
jobs_timeout=300
poll_interval=1

cluster="$(mktemp -d "${TMPDIR:-/tmp}/type274-cluster.XXXXXX")"
mkdir -p "$cluster/state" "$cluster/spool" "$cluster/log" "$cluster/work"
# What the test's own waiting and stopping commands say, shown with the daemons' logs on failure.
commands_log="$cluster/log/commands.log"
submitted=()

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Waits up to the timeout until the process has ended.
wait_for_exit() {
  local pid="$1" waited=0
  while kill -0 "$pid" 2>>"$commands_log" && [ $waited -lt "$start_timeout" ]; do
    sleep "$poll_interval"
    waited=$((waited + 1))
  done
}

# The daemons' pid files, in the order they are stopped: slurmd after the jobs it runs have
# been cancelled and have ended, munged last, since the others authenticate through it.
pid_files=("$cluster/slurmd.pid" "$cluster/slurmctld.pid" "$cluster/munged.pid")
stop_cluster() {
  local status=$? file waited=0
  # A signal now would end the cleaning, not the test.
  trap '' INT TERM HUP
  if [ ${#submitted[@]} -gt 0 ] && [ -f "$cluster/slurmctld.pid" ]; then
    scancel "${submitted[@]}" 2>>"$commands_log" || true
    while [ -n "$(squeue -h -j "$(IFS=,; echo "${submitted[*]}")" 2>>"$commands_log")" ] && [ $waited -lt "$jobs_timeout" ]; do
      sleep "$poll_interval"
      waited=$((waited + 1))
    done
  fi
  if [ $status -ne 0 ]; then
    for file in "$cluster"/log/*.log "$cluster"/work/*/slurm/*.out; do
      [ -s "$file" ] && { echo "== $file"; tail -n 20 "$file"; }
    done >&2
  fi
  for file in "${pid_files[@]}"; do
    [ -f "$file" ] || continue
    local pid
    pid="$(cat "$file")"
    kill "$pid" 2>>"$commands_log" && wait_for_exit "$pid"
  done
  rm -rf "$cluster"
  exit $status
}
trap stop_cluster EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Two consecutive TCP ports that nothing listens on, from a range below the ephemeral ports
# (32768 and up) that the system hands out to connections.
lowest_port=20000
port_range=12000
free_port_pair() {
  local listening port
  listening="$(ss -Htln | awk '{ n = split($4, parts, ":"); print parts[n] }')"
  for ((port = lowest_port + RANDOM % port_range; ; port += 2)); do
    if ! grep -qx -e "$port" -e "$((port + 1))" <<<"$listening"; then
      echo "$port"
      return
    fi
  done
}

# Waits until the command succeeds, or fails the test naming what did not happen.
wait_for() {
  local what="$1" timeout="$2" waited
  shift 2
  for ((waited = 0; waited < timeout; ++waited)); do
    "$@" >>"$commands_log" 2>&1 && return 0
    sleep "$poll_interval"
  done
  fail "$what within $timeout s"
}

mungekey --create --keyfile="$cluster/munge.key"
chmod 600 "$cluster/munge.key"
# --force: the socket lies in a folder that only root may enter, which munged would refuse.
munged --force --socket="$cluster/munge.sock" --key-file="$cluster/munge.key" --log-file="$cluster/log/munged.log" \
       --pid-file="$cluster/munged.pid" --seed-file="$cluster/munge.seed"
wait_for "munge answers" "$start_timeout" bash -c "munge -S '$cluster/munge.sock' -n | unmunge -S '$cluster/munge.sock'"

controller_port="$(free_port_pair)"
cat > "$cluster/slurm.conf" <<CONF
ClusterName=type274-tests
SlurmctldHost=localhost
SlurmUser=root
SlurmctldPort=$controller_port
SlurmdPort=$((controller_port + 1))
AuthType=auth/munge
AuthInfo=socket=$cluster/munge.sock
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/log/slurmctld.log
SlurmdLogFile=$cluster/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
NodeName=localhost CPUs=$(nproc) State=UNKNOWN
PartitionName=tests Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$cluster/slurm.conf"
slurmctld -i
wait_for "slurmctld answers" "$start_timeout" scontrol ping
slurmd -N localhost
node_idle() { [ "$(sinfo -h -n localhost -o %t)" = idle ]; }
wait_for "the node is idle" "$start_timeout" node_idle

# The cases: every flow rate and specific heat of a grid over the built-in year, a few on a
# short series of their own, and one whose series is missing, so that the study fails.
study="$cluster/work"
cat > "$study/short.csv" <<SERIES
time,load,entering_temperature
1,3000,8
2,-2500,24
3,12000,-3
SERIES
{
  echo "name,input,flow_rate,specific_heat"
  for flow_rate in $(seq 200 25 2675); do
    for specific_heat in 3.6 4.19 3.85; do
      echo "year-$flow_rate-$specific_heat,,$flow_rate,$specific_heat"
    done
  done
  for flow_rate in 500 1000 1500; do
    echo "short-$flow_rate,short.csv,$flow_rate,4.19"
  done
  echo "missing-series,missing.csv,1000,4.19"
} > "$study/cases.csv"
case_count=$(($(wc -l < "$study/cases.csv") - 1))

set +e
"$tool" study "$study/cases.csv" --out "$study/local" --jobs "$(nproc)" > "$study/local.out" 2>&1
local_status=$?
set -e
[ -f "$study/local/study.csv" ] || fail "the local study wrote no study.csv (status $local_status)"

submission="$(TYPE274_RUN="$tool" "$repository/scripts/study-slurm.sh" "$study/cases.csv" "$study/cluster" \
              --array="1-$array_tasks")"
echo "$submission"
array_job="$(awk '$1 == "array" { print $3 }' <<<"$submission")"
merge_job="$(awk '$1 == "merge" { print $3 }' <<<"$submission")"
[ -n "$array_job" ] && [ -n "$merge_job" ] || fail "study-slurm.sh printed no job ids: $submission"
submitted=("$array_job" "$merge_job")
jobs_ended() { [ -z "$(squeue -h -j "$array_job,$merge_job")" ]; }
wait_for "the array and the merge job end" "$jobs_timeout" jobs_ended

task_logs=("$study"/cluster/slurm/type274-study-"$array_job"_*.out)
[ ${#task_logs[@]} -eq "$array_tasks" ] || fail "${#task_logs[@]} array tasks ran, not $array_tasks"
for ((task = 1; task <= array_tasks; ++task)); do
  [ -f "$study/cluster/parts/$task-of-$array_tasks.csv" ] || fail "array task $task wrote no part of the table"
done
merge_exit="$(scontrol -o show job "$merge_job" | sed -n 's/.* ExitCode=\([0-9]*\):.*/\1/p')"
[ "$merge_exit" = "$local_status" ] || fail "the merge job exited with '$merge_exit', the local study with $local_status"
[ "$local_status" -ne 0 ] || fail "the study with a missing series exited with 0"
[ -f "$study/cluster/study.html" ] || fail "the merge job wrote no study.html"
rows=$(($(wc -l < "$study/cluster/study.csv") - 1))
[ "$rows" -eq "$case_count" ] || fail "the cluster's study.csv has $rows rows, not $case_count"
cmp "$study/local/study.csv" "$study/cluster/study.csv" || fail "the cluster's study.csv differs from the local one"
echo "$case_count cases in $array_tasks array tasks: study.csv the same as the local run's, exit status $merge_exit"
