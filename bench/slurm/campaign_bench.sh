#!/usr/bin/env bash
# The search campaign over many sizes on a three-node Slurm of this machine, one node
# killed in the middle, and what the table is worth afterwards:
#
#   bench/slurm/campaign_bench.sh [build folder]          # as root
#
# Runs tests/slurm/campaign_test.sh (its namespaces, daemons and checks: every task
# completes, the lost ones requeued; the table pass job runs; every size of the range
# recorded, each entry agreeing with its record file; nothing the table held when the node
# died is lost) with these settings:
#   RANGE (13-400), TASKS (6), CPUS_PER_TASK (2), NODE_CPUS (4: two tasks a node at once),
#   TASK_MINUTES (22: 20 of search), PASS_MINUTES (12: 10 of table pass),
#   KILL_AFTER (seconds into the tasks: half their search)
# The nodes share this machine's cores. Then, on the table it leaves (kept in WORK,
# default a new folder under /tmp):
# - the pair-energy rule: how many sizes break it (clustertool records);
# - with REFERENCE (a file of reference energies, one 'size energy' a line), how many
#   records are at, above or below them;
# - 309 against the Mackay icosahedron, -2007.218985;
# - one more table pass over the range on a copy of the table (PASS2_SECONDS, 600, on
#   every core): how many sizes it still improves (at most 1 % is the aim).
# Wall-clock times are printed with each step.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tool="$build/bin/clustertool"
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "the Slurm daemons and the namespaces need root" >&2; exit 1; }

RANGE=${RANGE:-13-400}
TASKS=${TASKS:-6}
CPUS_PER_TASK=${CPUS_PER_TASK:-2}
NODE_CPUS=${NODE_CPUS:-4}
TASK_MINUTES=${TASK_MINUTES:-22}
PASS_MINUTES=${PASS_MINUTES:-12}
search_s=$((TASK_MINUTES * 60 - (TASK_MINUTES >= 4 ? 120 : TASK_MINUTES * 30)))
KILL_AFTER=${KILL_AFTER:-$((search_s / 2))}
PASS2_SECONDS=${PASS2_SECONDS:-600}
WORK=${WORK:-$(mktemp -d /tmp/campaign-bench.XXXXXX)}
mkdir -p "$WORK"
first=${RANGE%-*} last=${RANGE#*-}
sizes=$((last - first + 1))

echo "campaign $RANGE: $TASKS tasks of $CPUS_PER_TASK CPUs, $TASK_MINUTES min each, on 3 nodes of" \
     "$NODE_CPUS CPUs; node of task 1 killed $KILL_AFTER s into the tasks; table pass $PASS_MINUTES min"
echo "work folder: $WORK/campaign"
start=$(date +%s)
status=0
CAMPAIGN_RANGE=$RANGE CAMPAIGN_TASKS=$TASKS CAMPAIGN_CPUS_PER_TASK=$CPUS_PER_TASK \
  CAMPAIGN_NODE_CPUS=$NODE_CPUS CAMPAIGN_TASK_MINUTES=$TASK_MINUTES \
  CAMPAIGN_PASS_MINUTES=$PASS_MINUTES CAMPAIGN_KILL_AFTER=$KILL_AFTER \
  bash "$root/tests/slurm/campaign_test.sh" "$tool" "$root/examples" "$WORK/campaign" \
  >"$WORK/campaign-test.log" 2>&1 || status=$?
end=$(date +%s)
grep -E '^\[[0-9]+ s\]|^task [0-9]+_[0-9]+:|^FAIL|records; |^table pass [0-9]+-[0-9]+: [0-9]+ round' \
  "$WORK/campaign-test.log" || true
echo "campaign: $((end - start)) s wall-clock, checks $([ "$status" -eq 0 ] && echo passed || echo "FAILED (status $status)")"
[ "$status" -eq 0 ] || { echo "see $WORK/campaign-test.log"; exit 1; }

cd "$WORK/campaign"
table=$("$tool" records TabPot.dat --csv)
recorded=$(awk -F, -v a="$first" -v b="$last" 'NR > 1 && $1 >= a && $1 <= b' <<<"$table" | wc -l)
breaks=$(awk -F, 'NR > 1 && $12 == "yes" { printf "%s ", $1 }' <<<"$table")
echo "recorded: $recorded of $sizes sizes"
echo "pair-energy rule broken at: ${breaks:-no size}"
e309=$(awk -F, '$1 == 309 { print $2 }' <<<"$table")
if [ -n "$e309" ]; then
  awk -v e="$e309" 'BEGIN { d = e + 2007.218985; printf "309: %.6f, %s the Mackay icosahedron (-2007.218985)\n", e, (d < 1e-6 && d > -1e-6) ? "at" : sprintf("%+.6f from", d) }'
fi
if [ -n "${REFERENCE:-}" ]; then
  "$tool" records TabPot.dat --reference "$REFERENCE" | tail -n 2
fi
# The last improvement of each size in the tasks' logs: which sizes took longest.
echo "latest improvements (size, seconds into its share of a task):"
cat search-*.log | awk '/^search [0-9]+: new best .* recorded/ {
    n = $2; sub(":", "", n); t = $(NF - 1); last[n] = t }
  END { for (n in last) print n, last[n] }' | sort -k2,2gr | head -n 10 | tr '\n' ';'
echo

mkdir -p "$WORK/pass2"
cp TabPot.dat da*.000 "$WORK/pass2/"
cd "$WORK/pass2"
p_start=$(date +%s)
"$tool" search "$RANGE" --table-pass --time "$PASS2_SECONDS" --table TabPot.dat >pass2.out 2>pass2.err || true
p_end=$(date +%s)
improved=$(grep -c '^pass ' pass2.out || true)
tail -n 1 pass2.err
awk -v k="$improved" -v n="$sizes" -v s="$((p_end - p_start))" \
  'BEGIN { printf "a second table pass (%d s) improved %d of %d sizes (%.1f %%)\n", s, k, n, 100 * k / n }'
