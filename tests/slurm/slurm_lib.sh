# Shell functions shared by the Slurm tests (sourced, not run): the root check, a private
# folder for keys, sockets, state and logs, free ports, munged, the slurm.conf lines both
# clusters share, waiting for nodes and jobs, and stopping every daemon the test started
# on every exit.
#
# A test sets slurm_client to the command prefix its Slurm commands need (empty for a
# Slurm on this machine's own addresses, `nsenter --net=...` for one whose controller lives
# in a network namespace) and calls slurm_run for every sbatch, squeue, sinfo, scontrol
# and scancel. slurm_jobs lists the jobs to cancel at the end; slurm_cleanup_hooks names
# functions to run after the daemons have stopped, before the private folder goes.

slurm_client=()
slurm_jobs=()
slurm_cleanup_hooks=()
slurm_state=
slurm_munge_socket=
slurm_auth_extra=   # more AuthInfo options, comma-separated (cred_expire=S)
slurm_min_job_age=300   # seconds slurmctld keeps an ended job, for scontrol show job

fail() {
  echo "FAIL: $*"
  exit 1
}

slurm_run() { "${slurm_client[@]}" "$@"; }

# Exit 77 (skipped) unless root: the daemons need it.
slurm_need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "not root: $1 needs root here; skipped"
    exit 77
  fi
}

# Every program named must be on PATH (the daemons are in /usr/sbin, which a plain
# user's PATH may lack); PATH gets /usr/sbin:/sbin.
slurm_need_programs() {
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null ||
      PATH=$PATH:/usr/sbin:/sbin command -v "$program" >/dev/null ||
      fail "$program is not installed (scripts/install-deps.sh --tests installs it)"
  done
  export PATH=$PATH:/usr/sbin:/sbin
}

# The private folder under /tmp (mode 700) with munge/, ctld/, spool/ and log/ in it;
# stop_all removes it. Installs the exit trap.
slurm_make_state() {
  slurm_state=$(mktemp -d /tmp/clusterlab-slurm.XXXXXX) || fail "no private folder under /tmp"
  chmod 700 "$slurm_state"
  mkdir -p "$slurm_state/munge" "$slurm_state/ctld" "$slurm_state/spool" "$slurm_state/log"
  trap slurm_stop_all EXIT
  trap 'exit 1' INT TERM
}

# Sends TERM to the pid in FILE (if it still runs), waits up to 5 s, then KILL.
slurm_stop_pid_file() {
  local pid i
  pid=$(cat "$1" 2>/dev/null) || return 0
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
}

# Waits up to SECONDS for JOB to leave the queue; status 1 if it is still there.
slurm_wait_gone() {
  local job=$1 seconds=$2 i
  for ((i = 0; i < seconds * 4; i++)); do
    [ -z "$(slurm_run squeue -h -j "$job" -o %i 2>/dev/null)" ] && return 0
    sleep 0.25
  done
  return 1
}

# Stops what the test started: its jobs, then each daemon by the pid it wrote (every
# slurmd, slurmctld, munged), runs the cleanup hooks and removes the private folder; on
# a failure it first shows the last lines of every log. Runs on every exit.
slurm_stop_all() {
  local rc=$?
  trap - EXIT
  trap '' INT TERM
  local job log file hook
  for job in "${slurm_jobs[@]}"; do
    slurm_run scancel --quiet "$job" >/dev/null 2>&1
  done
  for job in "${slurm_jobs[@]}"; do
    slurm_wait_gone "$job" 15 || true
  done
  if [ "$rc" -ne 0 ] && [ -n "$slurm_state" ]; then
    for log in "$slurm_state"/log/*.log; do
      [ -f "$log" ] && { echo "--- last lines of $(basename "$log")"; tail -n 15 "$log"; }
    done
  fi
  if [ -n "$slurm_state" ]; then
    for file in "$slurm_state"/slurmd*.pid "$slurm_state/slurmctld.pid" "$slurm_state/munged.pid"; do
      [ -f "$file" ] && slurm_stop_pid_file "$file"
    done
  fi
  for hook in "${slurm_cleanup_hooks[@]}"; do
    "$hook"
  done
  [ -n "$slurm_state" ] && rm -rf "$slurm_state"
  exit "$rc"
}

# Ports nobody listens on (here, or in the network namespace of slurm_client).
slurm_port_is_free() { ! "${slurm_client[@]}" bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1"' _ "$1" 2>/dev/null; }
slurm_free_port() {
  local p
  for ((p = $1; p < $1 + 200; p++)); do
    slurm_port_is_free "$p" && { echo "$p"; return 0; }
  done
  return 1
}

# munged with a fresh key and a private socket (slurm_munge_socket); every Slurm program
# reaches it through AuthInfo. A socket in the file system serves every network namespace.
slurm_start_munge() {
  local dir="$slurm_state/munge"
  dd if=/dev/urandom of="$dir/munge.key" bs=1 count=1024 status=none || fail "cannot write a munge key"
  chmod 600 "$dir/munge.key"
  slurm_munge_socket="$dir/munge.socket.2"
  munged --force --key-file="$dir/munge.key" --socket="$slurm_munge_socket" \
         --pid-file="$slurm_state/munged.pid" --log-file="$slurm_state/log/munged.log" \
         --seed-file="$dir/munged.seed" ||
    fail "munged did not start"
}

# The slurm.conf lines every test cluster shares: root runs everything, munge through the
# private socket, no cgroups, accounting or MPI, state, pids, spool and logs in the
# private folder (one spool, pid file and log per node name, so several slurmd share the
# folder). Arguments: the controller's port and slurmd's port.
slurm_common_conf() {
  cat <<EOF
ClusterName=clusterlabtest
SlurmctldPort=$1
SlurmdPort=$2
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$slurm_munge_socket${slurm_auth_extra:+,$slurm_auth_extra}
StateSaveLocation=$slurm_state/ctld
SlurmdSpoolDir=$slurm_state/spool/%n
SlurmctldPidFile=$slurm_state/slurmctld.pid
SlurmdPidFile=$slurm_state/slurmd-%n.pid
SlurmctldLogFile=$slurm_state/log/slurmctld.log
SlurmdLogFile=$slurm_state/log/slurmd-%n.log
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
MinJobAge=$slurm_min_job_age
KillWait=5
InactiveLimit=0
EOF
}

# Waits up to SECONDS for every node named to be up (idle, mixed or allocated in sinfo).
slurm_wait_up() {
  local seconds=$1 node now i
  shift
  for node in "$@"; do
    for ((i = 0; i < seconds * 5; i++)); do
      now=$(slurm_run sinfo -h -n "$node" -o %T 2>/dev/null | head -n 1)
      case "$now" in
        idle* | mixed* | allocated*) continue 2 ;;
      esac
      sleep 0.2
    done
    fail "the node $node did not come up (state: ${now:-none})"
  done
}
