#!/bin/bash
# Submits a search campaign over a range of sizes to Slurm, from the shared folder that
# holds TabPot.dat (or with SEARCH_DIR naming it):
#
#   examples/campaign.sh A-B TASKS [sbatch options...]
#   cd /shared/lj && /path/to/examples/campaign.sh 13-400 24 --cpus-per-task=8 --time=01:00:00
#
# Two jobs, both of search-array.sbatch beside this script:
# - a job array of TASKS tasks (--array=0-TASKS-1, --requeue), task i searching block i
#   of A-B (consecutive sizes, as equal in count as they go) for its time limit less the
#   script's margin, every record into the shared table under its folder lock; a task
#   whose node is lost is requeued by Slurm and searches its block again elsewhere,
#   starting from the records its lost run left (its log search-ID_i.log gets both runs);
# - the table pass over the whole of A-B (clustertool search A-B --table-pass), started
#   once every task of the array has ended, whatever their state (afterany), so the
#   records cross the blocks' edges.
#
# The sbatch options go to both jobs; PASS_TIME (sbatch's --time format) gives the table
# pass another limit. RANGE and TASKS reach the tasks in their environment, with
# SEARCH_DIR and CLUSTERTOOL as for a plain array (SBATCH names another sbatch program).
# Prints "array ID: sizes A-B in TASKS tasks" and "table pass ID: after array ID".
set -euo pipefail

usage() {
  echo "usage: campaign.sh A-B TASKS [sbatch options...]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
range=$1 tasks=$2
shift 2
[[ "$range" =~ ^([0-9]+)-([0-9]+)$ ]] || { echo "campaign.sh: the range must be A-B, not '$range'" >&2; exit 2; }
first=$((10#${BASH_REMATCH[1]})) last=$((10#${BASH_REMATCH[2]}))
[ "$first" -ge 2 ] && [ "$first" -le "$last" ] && [ "$last" -le 1612 ] ||
  { echo "campaign.sh: the range $range is not within 2-1612" >&2; exit 2; }
[[ "$tasks" =~ ^[0-9]+$ ]] && [ "$tasks" -ge 1 ] && [ "$tasks" -le $((last - first + 1)) ] ||
  { echo "campaign.sh: TASKS must be 1 to $((last - first + 1)), the sizes of $range, not '$tasks'" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
script="$here/search-array.sbatch"
sbatch=${SBATCH:-sbatch}
export RANGE=$range TASKS=$tasks

array=$("$sbatch" --parsable --array=0-$((tasks - 1)) --requeue --open-mode=append "$@" "$script")
array=${array%%;*}
echo "array $array: sizes $range in $tasks tasks"
pass=$("$sbatch" --parsable "$@" ${PASS_TIME:+--time="$PASS_TIME"} --requeue \
       --dependency=afterany:"$array" --job-name=lj-table-pass --output=table-pass-%j.log \
       "$script" --table-pass) ||
  { echo "campaign.sh: the table pass was not submitted; the array $array runs without it" >&2; exit 1; }
pass=${pass%%;*}
echo "table pass $pass: after array $array"
