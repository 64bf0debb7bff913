#!/usr/bin/env bash
# Times the whole minimizer relaxing a random cluster (default 1000 particles): the
# cluster is generated here, written as da000.txt in a scratch folder, and kelvix runs
# on it once; prints the trace, the wall time and the time per objective call.
#   bench/minimizer/relax_random.sh [kelvix binary] [particles] [seed]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
kelvix="${1:-$here/../../build/bin/kelvix}"
count="${2:-1000}"
seed="${3:-17}"
[ -x "$kelvix" ] || { echo "no kelvix binary at $kelvix (build it first or pass its path)" >&2; exit 1; }
kelvix="$(cd "$(dirname "$kelvix")" && pwd)/$(basename "$kelvix")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Random points in a sphere at about liquid density, no two closer than 0.9.
awk -v n="$count" -v seed="$seed" 'BEGIN {
    srand(seed)
    radius = (n / (4.0 / 3.0 * 3.14159265 * 0.7)) ^ (1.0 / 3.0)
    printf "%d\n0.0\n1\n", 3 * n
    placed = 0
    while (placed < n) {
        x = (2 * rand() - 1) * radius; y = (2 * rand() - 1) * radius; z = (2 * rand() - 1) * radius
        if (x * x + y * y + z * z > radius * radius) continue
        ok = 1
        for (k = 0; k < placed && ok; k++) {
            dx = x - px[k]; dy = y - py[k]; dz = z - pz[k]
            if (dx * dx + dy * dy + dz * dz < 0.81) ok = 0
        }
        if (!ok) continue
        px[placed] = x; py[placed] = y; pz[placed] = z; placed++
        printf "%.8f %.8f %.8f\n", x, y, z
    }
}' > "$work/da000.txt"
echo "da000.txt" > "$work/AFILKV48.txt"

cd "$work"
start=$(date +%s.%N)
"$kelvix" < AFILKV48.txt > trace.txt
end=$(date +%s.%N)
cat trace.txt
calls=$(awk '/tot.eval.grad.f/ { c = $1 } END { print c }' trace.txt)
awk -v s="$start" -v e="$end" -v c="$calls" -v n="$count" 'BEGIN {
    t = e - s
    printf "relaxed %d particles: %.3f s wall, %d objective calls, %.2f ms per call, %.2f ns per pair\n",
           n, t, c, 1000 * t / c, 1e9 * t / (c * n * (n - 1) / 2)
}'
