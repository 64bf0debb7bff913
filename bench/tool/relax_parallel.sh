#!/usr/bin/env bash
# clustertool relax on many files: one run per core (-j cores) against one at a time
# (-j 1), side by side in one run on the same machine, on two copies of the same folder
# of random clusters. Checks that both give the same files, then prints both wall times
# and the speed-up (near the number of cores when the runs scale).
#   bench/tool/relax_parallel.sh [build/bin folder] [files] [particles] [cores]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="${1:-$here/../../build/bin}"
files="${2:-120}"
particles="${3:-150}"
cores="${4:-$(nproc)}"
bin="$(cd "$bin" && pwd)"
[ -x "$bin/clustertool" ] && [ -x "$bin/kelvix" ] || { echo "no clustertool and kelvix in $bin (build first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/serial" "$work/parallel"

# Random points in a sphere at about liquid density, no two closer than 0.9 (our unit).
for ((k = 0; k < files; k++)); do
    awk -v n="$particles" -v seed="$((1000 + k))" 'BEGIN {
        srand(seed)
        radius = (n / (4.0 / 3.0 * 3.14159265 * 0.7)) ^ (1.0 / 3.0)
        printf "%5d\n%5d\n%5d\n", 3 * n, 0, 0
        placed = 0
        while (placed < n) {
            x = (2 * rand() - 1) * radius; y = (2 * rand() - 1) * radius; z = (2 * rand() - 1) * radius
            if (x * x + y * y + z * z > radius * radius) continue
            ok = 1
            for (j = 0; j < placed && ok; j++) {
                dx = x - px[j]; dy = y - py[j]; dz = z - pz[j]
                if (dx * dx + dy * dy + dz * dz < 0.81) ok = 0
            }
            if (!ok) continue
            px[placed] = x; py[placed] = y; pz[placed] = z; placed++
            printf "%30.25f %30.25f %30.25f\n", x, y, z
        }
    }' > "$work/serial/c$k.txt"
done
cp "$work"/serial/*.txt "$work/parallel/"

seconds() { local s e; s=$(date +%s.%N); "$@" > /dev/null; e=$(date +%s.%N); echo "$s $e" | awk '{ printf "%.3f", $2 - $1 }'; }

cd "$work"
serial=$(seconds "$bin/clustertool" relax -j 1 serial/*.txt)
parallel=$(seconds "$bin/clustertool" relax -j "$cores" parallel/*.txt)

for f in serial/*.txt; do
    cmp -s "$f" "parallel/$(basename "$f")" || { echo "results differ: $(basename "$f")" >&2; exit 1; }
done
awk -v s="$serial" -v p="$parallel" -v c="$cores" -v f="$files" -v n="$particles" 'BEGIN {
    printf "relax %d files of %d particles: -j 1 %.3f s, -j %d %.3f s, speed-up %.2f (%.0f%% of %d cores)\n",
           f, n, s, c, p, s / p, 100 * s / p / c, c
}'
