#!/usr/bin/env bash
# Runs examples/search-array.sbatch on a one-node Slurm started here and checks that every
# size of every array task is recorded in the shared folder's table.
#
#   job_array_test.sh CLUSTERTOOL EXAMPLES_DIR WORK_DIR
#
# Starts munged, slurmctld and slurmd as root (no systemd, no slurm user, no cgroups),
# all with their keys, sockets, state and logs in a private folder under /tmp, on ports
# that are free, for the machine's own short host name; submits FIRST=13 PER_TASK=3
# --array=0-2 with a one-minute time limit (each task then searches its three sizes for
# 30 s in all); waits for the array; stops every daemon it started, also on failure.
#
# Exit status: 0 passed, 1 failed (Slurm did not start, a job failed, a size is missing),
# 77 skipped (not root: the daemons need it).
set -uo pipefail

clustertool=$(realpath -m "$1")
examples=$(realpath -m "$2")
work=$(realpath -m "$3")
first=13 per_task=3 tasks=3
last=$((first + tasks * per_task - 1))
deadline_s=100          # for the whole array, from submission to the last task's end

. "$(dirname "${BASH_SOURCE[0]}")/slurm_lib.sh"
slurm_need_root "a one-node Slurm"
slurm_need_programs munged slurmctld slurmd sbatch squeue sinfo scancel

slurm_make_state
state=$slurm_state

# Ports nobody listens on: slurmctld's and slurmd's.
ctld_port=$(slurm_free_port $((20000 + RANDOM % 20000))) || fail "no free port for slurmctld"
slurmd_port=$(slurm_free_port $((ctld_port + 1))) || fail "no free port for slurmd"

slurm_start_munge

# The node as slurmd sees it (CPUs, sockets, cores, memory), named by the short host name.
node=$(hostname -s 2>/dev/null) || node=$(hostname)
node=${node%%.*}
[ -n "$node" ] || fail "this machine has no host name"
hardware=$(slurmd -C 2>/dev/null | head -n 1)
case "$hardware" in
  NodeName=*) ;;
  *) fail "slurmd -C does not describe this machine: $hardware" ;;
esac
hardware=${hardware#NodeName=* }
cpus=$(sed -n 's/.*CPUs=\([0-9]*\).*/\1/p' <<<"$hardware")
[ -n "$cpus" ] && [ "$cpus" -ge 1 ] || fail "no CPU count in: $hardware"
cpus_per_task=2
[ "$cpus" -lt 2 ] && cpus_per_task=1
# The partition lets up to three tasks share a CPU, so the three tasks run at once on a
# small machine too: each stops at its own time budget, whatever the load.

export SLURM_CONF="$state/slurm.conf"
{
  slurm_common_conf "$ctld_port" "$slurmd_port"
  cat <<EOF
SlurmctldHost=$node(127.0.0.1)
NodeName=$node NodeAddr=127.0.0.1 $hardware State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE OverSubscribe=FORCE:3 State=UP
EOF
} >"$SLURM_CONF"

slurmctld -i -f "$SLURM_CONF" || fail "slurmctld did not start"
mkdir -p "$state/spool/$node"
slurmd -f "$SLURM_CONF" -N "$node" || fail "slurmd did not start"

# The node is up once slurmctld has heard from slurmd.
slurm_wait_up 30 "$node"

# The shared folder: the starter table, nothing else.
rm -rf "$work"
mkdir -p "$work" || fail "cannot make $work"
cp "$examples/TabPot.dat" "$work/" || fail "no $examples/TabPot.dat"
cd "$work" || fail "cannot enter $work"

job=$(FIRST=$first PER_TASK=$per_task CLUSTERTOOL=$clustertool \
      sbatch --parsable --array=0-$((tasks - 1)) --cpus-per-task=$cpus_per_task \
             --time=00:01:00 "$examples/search-array.sbatch") ||
  fail "sbatch refused the job array"
job=${job%%;*}
slurm_jobs+=("$job")
echo "job array $job: sizes $first-$last, $tasks tasks of $cpus_per_task CPUs on $node"

slurm_wait_gone "$job" "$deadline_s" ||
  fail "the array was still running after $deadline_s s: $(squeue -h -j "$job" -o '%i %T %M' | tr '\n' ' ')"

missing=0
for ((t = 0; t < tasks; t++)); do
  log="search-${job}_$t.log"
  [ -f "$log" ] || { echo "task $t wrote no $log"; missing=1; continue; }
  echo "--- $log"
  cat "$log"
  # A one-minute task keeps half of it back: 30 s for its three sizes.
  a=$((first + t * per_task)) b=$((first + (t + 1) * per_task - 1))
  grep -qx "task $t: sizes $a-$b, $cpus_per_task walkers, 30 s" "$log" ||
    { echo "task $t: not the sizes $a-$b for 30 s on $cpus_per_task walkers"; missing=1; }
  for ((n = first + t * per_task; n < first + (t + 1) * per_task; n++)); do
    grep -Eq "^ *$n +[-0-9.]+ +[-0-9.]+ +(recorded|kept) " "$log" ||
      { echo "task $t: no result line for size $n"; missing=1; }
  done
done
for ((n = first; n <= last; n++)); do
  energy=$(awk -v n="$n" '$1 == n { print $2 }' TabPot.dat)
  awk -v e="${energy:-0}" 'BEGIN { exit !(e < 0) }' ||
    { echo "TabPot.dat has no record for $n (${energy:-no line})"; missing=1; }
  record=$(printf 'da%03d.000' "$n")
  [ -s "$record" ] || { echo "no $record"; missing=1; }
done
[ "$missing" -eq 0 ] || fail "sizes of the array missing from the table (see above)"
echo "every size $first-$last recorded in TabPot.dat and da%03d.000"
