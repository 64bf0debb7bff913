#!/bin/bash
# Slurm job array: one search job per block of cluster sizes, all writing into one
# shared folder (TabPot.dat and the da%03d.000 records beside it).
#
#   sbatch --array=0-34 examples/search-array.sbatch          # sizes 13..187, 5 per task
#   FIRST=100 PER_TASK=1 sbatch --array=0-49 examples/search-array.sbatch   # 100..149
#
# Array index i searches the sizes FIRST + i*PER_TASK .. FIRST + (i+1)*PER_TASK - 1
# (never beyond 1612) with every CPU the task was given, for the task's time less a
# margin (two minutes; half the time of a task shorter than four minutes), so the search
# stops cleanly and keeps its records before Slurm ends the job.
#
# A campaign over a range (examples/campaign.sh submits one): with RANGE=A-B the K tasks
# of the array (TASKS, default the array's task count) split A-B into K blocks of
# consecutive sizes, as equal in count as they go, and task i searches block i:
#
#   RANGE=13-400 sbatch --array=0-23 --requeue search-array.sbatch
#   RANGE=13-400 sbatch --dependency=afterany:ARRAY_ID --output=table-pass-%j.log \
#     search-array.sbatch --table-pass
#
# The second job, given --table-pass, searches nothing: it runs the table pass over the
# whole range (clustertool search A-B --table-pass), which hands the records across the
# blocks' edges, within its time less the same margin.
#
# The folder (SEARCH_DIR, default the submission folder) must be shared by every node,
# for example over NFS. Updates of the table take an fcntl() lock on the file
# clusterlab.lock in that folder; over NFS that lock is carried by the network lock
# manager (NFSv3 lockd/statd, built into NFSv4), so it must be running on the server and
# on every client, which is the default on Linux. The records are written to a temporary
# file in the folder and renamed over the old one, which NFS performs atomically.
#
#SBATCH --job-name=lj-search
#SBATCH --cpus-per-task=8
#SBATCH --time=02:00:00
#SBATCH --output=search-%A_%a.log

set -euo pipefail
FIRST="${FIRST:-13}"
PER_TASK="${PER_TASK:-5}"
SEARCH_DIR="${SEARCH_DIR:-${SLURM_SUBMIT_DIR:-$PWD}}"
CLUSTERTOOL="${CLUSTERTOOL:-clustertool}"
MARGIN=120   # seconds kept back for the last records and a clean stop

RANGE="${RANGE:-}"
pass=
case "${1:-}" in
  "") ;;
  --table-pass) pass=1 ;;
  *) echo "unknown argument: $1 (the one argument is --table-pass)" >&2; exit 2 ;;
esac
if [ -n "$RANGE" ]; then
  [[ "$RANGE" =~ ^([0-9]+)-([0-9]+)$ ]] || [[ "$RANGE" =~ ^(([0-9]+))$ ]] ||
    { echo "RANGE must be A-B (sizes A to B) or one size, not '$RANGE'" >&2; exit 2; }
  range_first=$((10#${BASH_REMATCH[1]})) range_last=$((10#${BASH_REMATCH[2]}))
  [ "$range_first" -le "$range_last" ] || { echo "RANGE $RANGE ends before it begins" >&2; exit 2; }
fi

if [ -n "$pass" ]; then
  [ -n "$RANGE" ] || { echo "--table-pass needs RANGE=A-B: the range of the campaign" >&2; exit 2; }
  task="${SLURM_JOB_ID:-}"
else
  index="${SLURM_ARRAY_TASK_ID:?run this script with sbatch --array}"
  if [ -n "$RANGE" ]; then
    # Block i of K: the sizes from A + floor(i*C/K) up to A + floor((i+1)*C/K) - 1 of the
    # C sizes of the range, so the blocks cover it once and differ by one size at most.
    tasks="${TASKS:-${SLURM_ARRAY_TASK_COUNT:-1}}"
    count=$((range_last - range_first + 1))
    [[ "$tasks" =~ ^[0-9]+$ ]] && [ "$tasks" -ge 1 ] && [ "$index" -lt "$tasks" ] ||
      { echo "task $index: not one of the $tasks tasks of the campaign $RANGE" >&2; exit 2; }
    first=$((range_first + index * count / tasks))
    last=$((range_first + (index + 1) * count / tasks - 1))
    [ "$first" -gt "$last" ] && { echo "task $index: no sizes of $RANGE left for it"; exit 0; }
  else
    first=$((FIRST + index * PER_TASK))
    last=$((first + PER_TASK - 1))
    [ "$last" -gt 1612 ] && last=1612
    [ "$first" -gt 1612 ] && { echo "task $index: nothing to do beyond 1612"; exit 0; }
  fi
  task="${SLURM_ARRAY_JOB_ID:-${SLURM_JOB_ID:-}}_${index}"
fi

# The time limit Slurm gave this job, in seconds. An array task is named by its array
# name ARRAYID_INDEX: the plain job id of the task that carries the array's own id names
# the whole array, for which squeue prints one line per task. squeue prints D-HH:MM:SS,
# H:MM:SS or M:SS; UNLIMITED, NOT_SET or no answer leave the two hours of this script.
limit=$({ squeue -h -j "$task" -o %l 2>/dev/null || true; } | awk -F'[-:]' '
    NR == 1 && /^[0-9]+(-[0-9]+)?(:[0-9]+)*$/ {
        s = 0; for (i = (NF == 4 ? 2 : 1); i <= NF; i++) s = s * 60 + $i
        if (NF == 4) s += $1 * 86400
        print s }')
[ "${limit:-0}" -gt 0 ] || limit=7200
# The margin is two minutes, or half the limit of a task shorter than four minutes.
margin=$MARGIN
[ $((2 * margin)) -gt "$limit" ] && margin=$((limit / 2))
budget=$((limit - margin))
[ "$budget" -lt 1 ] && budget=1

cd "$SEARCH_DIR"
[ -f TabPot.dat ] || { echo "no TabPot.dat in $SEARCH_DIR (copy examples/TabPot.dat there)" >&2; exit 1; }
if [ -n "$pass" ]; then
  echo "table pass $RANGE: ${SLURM_CPUS_PER_TASK:-1} walkers, $budget s"
  exec "$CLUSTERTOOL" search "$RANGE" --table-pass --time "$budget" -j "${SLURM_CPUS_PER_TASK:-1}" --table TabPot.dat
fi
echo "task $index: sizes $first-$last, ${SLURM_CPUS_PER_TASK:-1} walkers, $budget s"
exec "$CLUSTERTOOL" search "$first-$last" --time "$budget" -j "${SLURM_CPUS_PER_TASK:-1}" --table TabPot.dat
