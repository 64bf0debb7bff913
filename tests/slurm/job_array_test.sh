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

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: a one-node Slurm needs root here; skipped"
  exit 77
fi

fail() {
  echo "FAIL: $*"
  exit 1
}

for program in munged slurmctld slurmd sbatch squeue sinfo scancel; do
  command -v "$program" >/dev/null ||
    PATH=$PATH:/usr/sbin:/sbin command -v "$program" >/dev/null ||
    fail "$program is not installed (scripts/install-deps.sh --tests installs slurm-wlm and munge)"
done
export PATH=$PATH:/usr/sbin:/sbin

job=
state=$(mktemp -d /tmp/clusterlab-slurm.XXXXXX) || fail "no private folder under /tmp"
chmod 700 "$state"
mkdir -p "$state/munge" "$state/ctld" "$state/spool" "$state/log"

# Stops what this script started: the jobs, then each daemon by the pid it wrote, and
# removes the private folder. Runs on every exit.
stop_all() {
  local rc=$?
  trap - EXIT
  local name pid i
  if [ -n "$job" ]; then
    scancel --quiet "$job" >/dev/null 2>&1
    for ((i = 0; i < 60; i++)); do
      [ -z "$(squeue -h -j "$job" -o %i 2>/dev/null)" ] && break
      sleep 0.25
    done
  fi
  if [ "$rc" -ne 0 ]; then
    for log in "$state"/log/*.log; do
      [ -f "$log" ] && { echo "--- last lines of $(basename "$log")"; tail -n 15 "$log"; }
    done
  fi
  for name in slurmd slurmctld munged; do
    pid=$(cat "$state/$name.pid" 2>/dev/null) || continue
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || continue
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 50; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  done
  rm -rf "$state"
  exit "$rc"
}
trap stop_all EXIT
trap 'exit 1' INT TERM

# Ports nobody listens on: slurmctld's and slurmd's.
port_is_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local p
  for ((p = $1; p < $1 + 200; p++)); do
    port_is_free "$p" && { echo "$p"; return 0; }
  done
  return 1
}
ctld_port=$(free_port $((20000 + RANDOM % 20000))) || fail "no free port for slurmctld"
slurmd_port=$(free_port $((ctld_port + 1))) || fail "no free port for slurmd"

# munge: a fresh key and a private socket; every Slurm program reaches it through AuthInfo.
dd if=/dev/urandom of="$state/munge/munge.key" bs=1 count=1024 status=none ||
  fail "cannot write a munge key"
chmod 600 "$state/munge/munge.key"
socket="$state/munge/munge.socket.2"
munged --force --key-file="$state/munge/munge.key" --socket="$socket" \
       --pid-file="$state/munged.pid" --log-file="$state/log/munged.log" \
       --seed-file="$state/munge/munged.seed" ||
  fail "munged did not start"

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
cat >"$SLURM_CONF" <<EOF
ClusterName=clusterlabtest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$state/ctld
SlurmdSpoolDir=$state/spool
SlurmctldPidFile=$state/slurmctld.pid
SlurmdPidFile=$state/slurmd.pid
SlurmctldLogFile=$state/log/slurmctld.log
SlurmdLogFile=$state/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
SchedulerType=sched/builtin
MinJobAge=300
KillWait=5
InactiveLimit=0
NodeName=$node NodeAddr=127.0.0.1 $hardware State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE OverSubscribe=FORCE:3 State=UP
EOF

slurmctld -i -f "$SLURM_CONF" || fail "slurmctld did not start"
slurmd -f "$SLURM_CONF" -N "$node" || fail "slurmd did not start"

# The node is up once slurmctld has heard from slurmd.
up=
for ((i = 0; i < 150; i++)); do
  state_now=$(sinfo -h -n "$node" -o %T 2>/dev/null | head -n 1)
  case "$state_now" in
    idle* | mixed* | allocated*) up=1; break ;;
  esac
  sleep 0.2
done
[ -n "$up" ] || fail "the node $node did not come up (state: ${state_now:-none})"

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
echo "job array $job: sizes $first-$last, $tasks tasks of $cpus_per_task CPUs on $node"

for ((waited = 0; waited < deadline_s * 2; waited++)); do
  [ -z "$(squeue -h -j "$job" -o %i 2>/dev/null)" ] && break
  sleep 0.5
done
[ -n "$(squeue -h -j "$job" -o %i 2>/dev/null)" ] &&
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
