#!/usr/bin/env bash
# Runs a search campaign (examples/campaign.sh) on a three-node Slurm started here, kills
# one node in mid-run and checks that nothing is lost.
#
#   campaign_test.sh CLUSTERTOOL EXAMPLES_DIR WORK_DIR
#
# (bench/slurm/campaign_bench.sh runs it on a larger range through the settings below.)
#
# Each node is a network namespace of its own (a veth pair into a bridge in the
# controller's namespace, its own address) with a host name of its own (a UTS namespace),
# running its own slurmd; slurmctld runs in the controller's namespace under its own host
# name; munged, the keys, state, spool and logs are in a private folder under /tmp, and
# every node works in WORK_DIR, one folder of this file system. The campaign searches
# 13-40 in three tasks of two CPUs (30 s of search each), then runs the table pass over
# 13-40. Once every task runs, 10 s later, the node of task 1 loses its slurmd and every
# process of its tasks to SIGKILL. Then:
# - every task of the array completes, the lost ones requeued onto another node;
# - the table pass job runs after the array and completes;
# - every size of 13-40 has its table entry, and every entry agrees with its record file
#   (clustertool records: check ok), no other size has one.
# The daemons are stopped and the namespaces removed on every exit, also after a failure.
#
# Exit status: 0 passed, 1 failed, 77 skipped (not root: the daemons and the namespaces
# need it).
set -uo pipefail

clustertool=$(realpath -m "$1")
examples=$(realpath -m "$2")
work=$(realpath -m "$3")
# The campaign: its range, its tasks and their CPUs, each node's CPUs, the time limit of
# a task and of the table pass (minutes), and how long into the tasks the node dies.
range=${CAMPAIGN_RANGE:-13-40}
tasks=${CAMPAIGN_TASKS:-3}
cpus_per_task=${CAMPAIGN_CPUS_PER_TASK:-2}
node_cpus=${CAMPAIGN_NODE_CPUS:-4}
task_minutes=${CAMPAIGN_TASK_MINUTES:-1}
pass_minutes=${CAMPAIGN_PASS_MINUTES:-1}
kill_after_s=${CAMPAIGN_KILL_AFTER:-10}
range_first=${range%-*} range_last=${range#*-}
nodes=(node1 node2 node3)
# A job searches for its limit less a margin of two minutes (half a limit under four).
budget_of() { local s=$(($1 * 60)) m=120; [ $((2 * m)) -gt "$s" ] && m=$((s / 2)); echo $((s - m)); }
task_budget=$(budget_of "$task_minutes") pass_budget=$(budget_of "$pass_minutes")
# The tasks that run at once, the waves of the array and one more for the lost tasks.
at_once=$(( ${#nodes[@]} * (node_cpus / cpus_per_task) ))
[ "$at_once" -gt "$tasks" ] && at_once=$tasks
array_deadline_s=$(( ((tasks + at_once - 1) / at_once + 1) * task_minutes * 60 + 120 ))
pass_deadline_s=$(( pass_minutes * 60 + 60 ))   # from the array's end

. "$(dirname "${BASH_SOURCE[0]}")/slurm_lib.sh"
slurm_need_root "a three-node Slurm in network namespaces"
slurm_need_programs munged slurmctld slurmd sbatch squeue sinfo scancel scontrol ip nsenter unshare
slurm_make_state
start_s=$SECONDS
say() { echo "[$((SECONDS - start_s)) s] $*"; }

# The namespaces: one for the controller with the bridge, one per node, named after this
# run so that two runs never meet. The addresses exist only inside them.
prefix="clusterlab$$"
ctl_ns="$prefix-ctl"
subnet=10.213.0
ctl_host=labctl
node_ns=()
made_ns=()
# Runs a command in the network namespace NS alone: the file system, /sys with its
# cgroups among it, stays this machine's (ip netns exec would mount a /sys of its own).
in_ns() { nsenter --net="/run/netns/$1" "${@:2}"; }
remove_namespaces() {
  local ns pids
  for ns in "${made_ns[@]}"; do
    # Whatever still runs in a node (a task of a job that did not stop) goes first.
    pids=$(ip netns pids "$ns" 2>/dev/null)
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
    ip netns del "$ns" 2>/dev/null || echo "could not remove the network namespace $ns"
  done
}
slurm_cleanup_hooks+=(remove_namespaces)

make_namespace() {
  ip netns add "$1" || fail "cannot make the network namespace $1"
  made_ns+=("$1")
  ip -n "$1" link set lo up || fail "no loopback in $1"
}
make_namespace "$ctl_ns"
ip -n "$ctl_ns" link add br0 type bridge &&
  ip -n "$ctl_ns" addr add "$subnet.1/24" dev br0 &&
  ip -n "$ctl_ns" link set br0 up ||
  fail "no bridge in $ctl_ns"
for i in "${!nodes[@]}"; do
  ns="$prefix-n$((i + 1))"
  make_namespace "$ns"
  node_ns+=("$ns")
  ip -n "$ctl_ns" link add "v$((i + 1))" type veth peer name eth0 netns "$ns" &&
    ip -n "$ctl_ns" link set "v$((i + 1))" master br0 up &&
    ip -n "$ns" addr add "$subnet.$((11 + i))/24" dev eth0 &&
    ip -n "$ns" link set eth0 up ||
    fail "no link from ${nodes[$i]} to the bridge"
done

# Every Slurm command talks to the controller from its namespace. Its namespace is new, so
# any port is free there, and the nodes' namespaces are new too.
slurm_client=(in_ns "$ctl_ns")
ctld_port=$(slurm_free_port 6817) || fail "no free port for slurmctld"
slurmd_port=$(slurm_free_port $((ctld_port + 1))) || fail "no free port for slurmd"
slurm_start_munge

# Four CPUs a node: the three tasks of two CPUs spread one to a node (the partition takes
# the least loaded node), and a lost task finds room on another node at once. So that
# the test takes a minute and a half, not four: slurmctld gives up on a message after 5 s
# and on a node 10 s after its last answer, a requeued task may start again 20 s after
# its requeue (the lifetime of a launch credential, 120 s by default), and the scheduler
# looks at the pending jobs every 2 s (60 s by default).
slurm_auth_extra=cred_expire=20
# The first tasks to end must still be known when the last one ends.
slurm_min_job_age=$((array_deadline_s + pass_deadline_s + 300))
export SLURM_CONF="$slurm_state/slurm.conf"
{
  slurm_common_conf "$ctld_port" "$slurmd_port"
  echo "SlurmctldHost=$ctl_host($subnet.1)"
  echo "SlurmdTimeout=10"
  echo "MessageTimeout=5"
  echo "SchedulerParameters=sched_interval=2"
  for i in "${!nodes[@]}"; do
    echo "NodeName=${nodes[$i]} NodeAddr=$subnet.$((11 + i)) CPUs=$node_cpus State=UNKNOWN"
  done
  echo "PartitionName=test Nodes=$(IFS=,; echo "${nodes[*]}") Default=YES MaxTime=INFINITE LLN=YES State=UP"
} >"$SLURM_CONF"

# Each daemon gets its host name in a UTS namespace of its own, inside its network
# namespace, then daemonizes there.
in_ns "$ctl_ns" unshare --uts bash -c 'hostname "$1" && exec slurmctld -i -f "$2"' \
  _ "$ctl_host" "$SLURM_CONF" || fail "slurmctld did not start"
for i in "${!nodes[@]}"; do
  mkdir -p "$slurm_state/spool/${nodes[$i]}"
  in_ns "${node_ns[$i]}" unshare --uts bash -c 'hostname "$1" && exec slurmd -f "$2" -N "$1"' \
    _ "${nodes[$i]}" "$SLURM_CONF" || fail "slurmd of ${nodes[$i]} did not start"
done
slurm_wait_up 30 "${nodes[@]}"
for node in "${nodes[@]}"; do
  pid=$(cat "$slurm_state/slurmd-$node.pid" 2>/dev/null)
  [ "$(nsenter --uts --target "${pid:-0}" hostname 2>/dev/null)" = "$node" ] ||
    fail "the slurmd of $node does not run under the host name $node"
done
say "three nodes up: ${nodes[*]}"

# The shared folder: the starter table, nothing else.
rm -rf "$work"
mkdir -p "$work" || fail "cannot make $work"
cp "$examples/TabPot.dat" "$work/" || fail "no $examples/TabPot.dat"
cd "$work" || fail "cannot enter $work"

submitted=$(CLUSTERTOOL=$clustertool PASS_TIME=$pass_minutes \
            slurm_run bash "$examples/campaign.sh" "$range" "$tasks" \
              --cpus-per-task="$cpus_per_task" --time="$task_minutes") ||
  fail "the campaign was not submitted: $submitted"
echo "$submitted"
array=$(sed -n 's/^array \([0-9]*\): .*/\1/p' <<<"$submitted")
pass=$(sed -n 's/^table pass \([0-9]*\): .*/\1/p' <<<"$submitted")
[ -n "$array" ] && [ -n "$pass" ] || fail "no job ids in: $submitted"
slurm_jobs+=("$array" "$pass")

# Wait for every task that fits to run, then kill the node of task 1 a while into it.
running=
for ((i = 0; i < 120; i++)); do
  running=$(slurm_run squeue -h -j "$array" -t RUNNING -o '%i %N' 2>/dev/null | sort)
  [ "$(wc -l <<<"$running")" -eq "$at_once" ] && [ -n "$running" ] && break
  sleep 0.25
done
[ "$(wc -l <<<"$running")" -eq "$at_once" ] ||
  fail "the tasks did not all start: $(slurm_run squeue -h -j "$array" -o '%i %T %N %r' | tr '\n' ' ')"
say "running: $(tr '\n' ' ' <<<"$running")"
victim=$(awk -v t="${array}_1" '$1 == t { print $2 }' <<<"$running")
victim_ns=
for i in "${!nodes[@]}"; do
  [ "${nodes[$i]}" = "$victim" ] && victim_ns=${node_ns[$i]}
done
[ -n "$victim_ns" ] || fail "task 1 runs on no node of ours (${victim:-none})"
lost=$(awk -v n="$victim" '$2 == n { print $1 }' <<<"$running")
sleep "$kill_after_s"
pids=$(ip netns pids "$victim_ns")
[ -n "$pids" ] || fail "nothing runs on $victim"
kill -KILL $pids
say "killed $victim: its slurmd and the processes of $(tr '\n' ' ' <<<"$lost")($(wc -w <<<"$pids") processes, SIGKILL)"
for ((i = 0; i < 20; i++)); do
  [ -z "$(ip netns pids "$victim_ns")" ] && break
  sleep 0.1
done
[ -z "$(ip netns pids "$victim_ns")" ] || fail "processes outlived SIGKILL on $victim"
# What the table held when the node died: no later write may lose any of it.
at_kill=$("$clustertool" records TabPot.dat --csv | awk -F, 'NR > 1 { print $1, $2 }')
say "the table held $(wc -l <<<"$at_kill") sizes when $victim died"

for ((i = 0; i < 4 * array_deadline_s; i++)); do
  [ -z "$(slurm_run squeue -h -j "$array" -o %i 2>/dev/null)" ] && break
  sleep 0.25
  if ((i % 20 == 0)); then
    now=$(slurm_run squeue -h -j "$array" -o '%i %T %N' 2>/dev/null | sort | tr '\n' ' ')
    [ "$now" != "${was:-}" ] && say "array: $now"
    was=$now
  fi
done
[ -z "$(slurm_run squeue -h -j "$array" -o %i 2>/dev/null)" ] ||
  fail "the array was still running after $array_deadline_s s: $(slurm_run squeue -h -j "$array" -o '%i %T %N %r' | tr '\n' ' ')"
say "array $array ended; $victim is $(slurm_run sinfo -h -n "$victim" -o %T)"
slurm_wait_gone "$pass" "$pass_deadline_s" ||
  fail "the table pass was still running $pass_deadline_s s after the array: $(slurm_run squeue -h -j "$pass" -o '%i %T %N %r')"
say "table pass $pass ended"

bad=0
# Each task completed, on a node still alive; a lost one came back after its requeue.
tasks_seen=0
while read -r line; do
  [ -n "$line" ] || continue
  id=$(grep -o 'ArrayTaskId=[0-9]*' <<<"$line" | cut -d= -f2)
  job_state=$(grep -o 'JobState=[A-Z_]*' <<<"$line" | cut -d= -f2)
  restarts=$(grep -o 'Restarts=[0-9]*' <<<"$line" | cut -d= -f2)
  host=$(grep -o 'BatchHost=[^ ]*' <<<"$line" | cut -d= -f2)
  tasks_seen=$((tasks_seen + 1))
  echo "task ${array}_$id: $job_state on $host, restarts ${restarts:-?}"
  [ "$job_state" = COMPLETED ] || { echo "task $id did not complete"; bad=1; }
  if grep -qx "${array}_$id" <<<"$lost"; then
    [ "${restarts:-0}" -ge 1 ] || { echo "task $id was lost with $victim but never requeued"; bad=1; }
    [ "$host" != "$victim" ] || { echo "task $id ran again on the lost node $victim"; bad=1; }
  fi
done < <(slurm_run scontrol -o show job "$array" 2>/dev/null)
[ "$tasks_seen" -eq "$tasks" ] || { echo "scontrol shows $tasks_seen tasks of $tasks"; bad=1; }

# Each task's log (appended to on a requeue) holds its block's header once for every
# run, and a result line for every size of the block.
count=$((range_last - range_first + 1))
for ((t = 0; t < tasks; t++)); do
  log="search-${array}_$t.log"
  [ -f "$log" ] || { echo "task $t wrote no $log"; bad=1; continue; }
  echo "--- $log"
  cat "$log"
  a=$((range_first + t * count / tasks)) b=$((range_first + (t + 1) * count / tasks - 1))
  runs=$(grep -cx "task $t: sizes $a-$b, $cpus_per_task walkers, $task_budget s" "$log")
  [ "$runs" -ge 1 ] || { echo "task $t: not the sizes $a-$b for $task_budget s on $cpus_per_task walkers"; bad=1; }
  if grep -qx "${array}_$t" <<<"$lost"; then
    [ "$runs" -ge 2 ] || { echo "task $t: its block was not searched again after $victim died"; bad=1; }
  fi
  for ((n = a; n <= b; n++)); do
    grep -Eq "^ *$n +[-0-9.]+ +[-0-9.]+ +(recorded|kept) " "$log" ||
      { echo "task $t: no result line for size $n"; bad=1; }
  done
done

pass_state=$(slurm_run scontrol -o show job "$pass" 2>/dev/null | grep -o 'JobState=[A-Z_]*' | cut -d= -f2)
echo "--- table pass $pass: ${pass_state:-unknown}"
cat "table-pass-$pass.log" 2>/dev/null
[ "$pass_state" = COMPLETED ] || { echo "the table pass did not complete"; bad=1; }
grep -qx "table pass $range: $cpus_per_task walkers, $pass_budget s" "table-pass-$pass.log" 2>/dev/null &&
  grep -Eq "^table pass $range: [0-9]+ rounds?, [0-9]+ records?, " "table-pass-$pass.log" ||
  { echo "the table pass over $range did not run to its end"; bad=1; }

# The table is whole: an entry for every size of the range and for no other, each
# agreeing with its record file within 1e-6.
overview=$("$clustertool" records TabPot.dat --csv) || { echo "clustertool records failed"; bad=1; }
for ((n = range_first; n <= range_last; n++)); do
  row=$(awk -F, -v n="$n" '$1 == n' <<<"$overview")
  check=$(cut -d, -f5 <<<"$row")
  [ "$check" = ok ] || { echo "size $n: ${row:-no table entry}"; bad=1; }
done
while read -r n energy; do
  [ -n "$n" ] || continue
  now=$(awk -F, -v n="$n" '$1 == n { print $2 }' <<<"$overview")
  awk -v now="${now:-0}" -v was="$energy" 'BEGIN { exit !(now < 0 && now <= was + 1e-9) }' ||
    { echo "size $n: $energy in the table when $victim died, ${now:-nothing} now"; bad=1; }
done <<<"$at_kill"
others=$(awk -F, -v a="$range_first" -v b="$range_last" 'NR > 1 && ($1 < a || $1 > b) { print $1 }' <<<"$overview")
[ -z "$others" ] || { echo "entries outside $range: $others"; bad=1; }
"$clustertool" records TabPot.dat | tail -n 1

[ "$bad" -eq 0 ] || fail "the campaign lost something (see above)"
say "every size $range recorded, every entry agrees with its record file"
