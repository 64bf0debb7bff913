#!/bin/bash
# Slurm job array: one search job per block of cluster sizes, all writing into one
# shared folder (TabPot.dat and the da%03d.000 records beside it).
#
#   sbatch --array=0-34 examples/search-array.sbatch          # sizes 13..187, 5 per task
#   FIRST=100 PER_TASK=1 sbatch --array=0-49 examples/search-array.sbatch   # 100..149
#
# Array index i searches the sizes FIRST + i*PER_TASK .. FIRST + (i+1)*PER_TASK - 1
# (never beyond 1612) with every CPU the task was given, for the task's time less a
# margin, so the search stops cleanly and keeps its records before Slurm ends the job.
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

index="${SLURM_ARRAY_TASK_ID:?run this script with sbatch --array}"
first=$((FIRST + index * PER_TASK))
last=$((first + PER_TASK - 1))
[ "$last" -gt 1612 ] && last=1612
[ "$first" -gt 1612 ] && { echo "task $index: nothing to do beyond 1612"; exit 0; }

# The time limit Slurm gave this task, in seconds (squeue prints D-HH:MM:SS or HH:MM:SS).
limit=$(squeue -h -j "${SLURM_JOB_ID}" -o %l | awk -F'[-:]' '{
    s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i
    if (NF == 4) s = $1 * 86400 + $2 * 3600 + $3 * 60 + $4
    print s }')
budget=$(( ${limit:-7200} - MARGIN ))
[ "$budget" -lt 60 ] && budget=60

cd "$SEARCH_DIR"
[ -f TabPot.dat ] || { echo "no TabPot.dat in $SEARCH_DIR (copy examples/TabPot.dat there)" >&2; exit 1; }
echo "task $index: sizes $first-$last, ${SLURM_CPUS_PER_TASK:-1} walkers, $budget s"
exec "$CLUSTERTOOL" search "$first-$last" --time "$budget" -j "${SLURM_CPUS_PER_TASK:-1}" --table TabPot.dat
