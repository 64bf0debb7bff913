#!/usr/bin/env bash
# The search against scipy.optimize.basinhopping (L-BFGS-B, numpy energy and gradient,
# same temperature 0.8 and starting step 0.4), side by side in one run:
#   lj38     time to LJ38's best known energy, one walker, median over SEEDS seeds, for
#            the full search, for its plain basin hopping (--plain) and for scipy
#   rate     quenches per second on LJ38 and LJ147, one walker, plain moves
#   walkers  quenches per second with 1, 2, 4, ... up to the cores, on LJ147
#   sweep    sizes 13..60 from an empty table, BUDGET seconds per size, one walker:
#            how many reach the best known energies
#   bench/search/search_vs_scipy.sh [lj38|rate|walkers|sweep|all] [build folder]
# Environment: SEEDS (10), LIMIT (seconds per LJ38 run, 600), BUDGET (sweep, 10),
# JOBS (LJ38 runs at once, 1).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
what="${1:-all}"; build="${2:-$here/../../build}"
tool="$(cd "$build/bin" && pwd)/clustertool"
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }
SEEDS="${SEEDS:-10}"; LIMIT="${LIMIT:-600}"; BUDGET="${BUDGET:-10}"; JOBS="${JOBS:-1}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
py=/usr/bin/python3

fresh_table() {   # folder
    mkdir -p "$1"
    awk 'BEGIN { for (i = 0; i < 1613; i++) printf "%4d  %22.14f\n", i, 0.0 }' > "$1/TabPot.dat"
}

# One LJ38 run: prints "kind seed seconds reached".
lj38_run() {
    local kind="$1" seed="$2" dir="$work/lj38-$1-$2"
    fresh_table "$dir"
    local start end line
    start=$(date +%s.%N)
    case "$kind" in
        full)  line=$("$tool" search 38 --target -173.928427 --time "$LIMIT" -j 1 --seed "$seed" --table "$dir/TabPot.dat" 2>/dev/null) ;;
        plain) line=$("$tool" search 38 --plain --target -173.928427 --time "$LIMIT" -j 1 --seed "$seed" --table "$dir/TabPot.dat" 2>/dev/null) ;;
        scipy) line=$($py "$here/scipy_basinhopping.py" --n 38 --seed "$seed" --target -173.928427 --limit "$LIMIT") ;;
    esac
    end=$(date +%s.%N)
    local reached=0
    case "$kind" in
        scipy) [[ "$line" == *reached=1* ]] && reached=1 ;;
        *) awk '$1 ~ /^[0-9]+$/ && $2 <= -173.928426 { r = 1 } END { exit !r }' <<< "$line" && reached=1 ;;
    esac
    awk -v k="$kind" -v s="$seed" -v a="$start" -v b="$end" -v r="$reached" 'BEGIN { printf "%s %s %.3f %d\n", k, s, b - a, r }'
}
export -f lj38_run fresh_table
export tool work here py LIMIT

median() {   # kind: median of the seconds (unreached runs count as the limit, marked ">")
    awk -v k="$1" -v lim="$LIMIT" '$1 == k { t[++n] = $4 ? $3 : lim; miss += !$4 } END {
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
        m = n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
        printf "%.3f %d %d\n", m, n - miss, n }' "$work/lj38.txt"
}

if [[ "$what" == lj38 || "$what" == all ]]; then
    : > "$work/lj38.txt"
    for kind in full plain scipy; do for s in $(seq 1 "$SEEDS"); do echo "$kind $s"; done; done |
        parallel -j "$JOBS" --colsep ' ' lj38_run {1} {2} >> "$work/lj38.txt"
    sort -k1,1 -k2,2n "$work/lj38.txt"
    read -r mf nf tf <<< "$(median full)"; read -r mp np tp <<< "$(median plain)"; read -r ms ns ts <<< "$(median scipy)"
    echo "LJ38 median time to -173.928427: search $mf s ($nf/$tf reached), plain $mp s ($np/$tp), scipy $ms s ($ns/$ts)"
    awk -v f="$mf" -v p="$mp" -v s="$ms" 'BEGIN { printf "LJ38 ratio scipy/search %.0fx, scipy/plain %.1fx (scipy misses count as the limit)\n", s / f, s / p }'
fi

if [[ "$what" == rate || "$what" == all ]]; then
    for n in 38 147; do
        steps=$([ "$n" = 38 ] && echo 2000 || echo 200)
        fresh_table "$work/rate$n"
        ours=$("$tool" search "$n" --plain --steps "$steps" -j 1 --seed 1 --table "$work/rate$n/TabPot.dat" 2>/dev/null)
        oq=$(awk '$1 ~ /^[0-9]+$/ { old = $6 == "steps"; print (old ? $7 : $6) / (old ? $(NF - 1) : $7) }' <<< "$ours")
        sp=$($py "$here/scipy_basinhopping.py" --n "$n" --niter $((steps / 10)) --seed 1)
        sq=$(sed -n 's/.*seconds=\([0-9.]*\) quenches=\([0-9]*\).*/\2 \1/p' <<< "$sp" | awk '{ print $1 / $2 }')
        awk -v n="$n" -v o="$oq" -v s="$sq" 'BEGIN { printf "LJ%d quenches/s: search %.1f, scipy %.1f, ratio %.1fx\n", n, o, s, o / s }'
    done
fi

if [[ "$what" == walkers || "$what" == all ]]; then
    cores=$(nproc); w=1; base=""
    while [ "$w" -le "$cores" ]; do
        fresh_table "$work/w$w"
        line=$("$tool" search 147 --plain --time 10 -j "$w" --seed 1 --table "$work/w$w/TabPot.dat" 2>/dev/null)
        q=$(awk '$1 ~ /^[0-9]+$/ { old = $6 == "steps"; print (old ? $7 : $6) / (old ? $(NF - 1) : $7) }' <<< "$line")
        [ -z "$base" ] && base="$q"
        awk -v w="$w" -v q="$q" -v b="$base" 'BEGIN { printf "walkers %2d: %8.1f quenches/s, %.2fx one walker (ideal %d)\n", w, q, q / b, w }'
        [ "$w" -lt "$cores" ] && [ $((w * 2)) -gt "$cores" ] && w=$cores || w=$((w * 2))
    done
fi

if [[ "$what" == sweep || "$what" == all ]]; then
    fresh_table "$work/sweep"
    "$tool" search 13-60 --time $((48 * BUDGET)) -j 1 --seed 1 --table "$work/sweep/TabPot.dat" 2>/dev/null > /dev/null
    # Best known energies of LJ13..LJ60 (the published global minima).
    known="-44.326801 -47.845157 -52.322627 -56.815742 -61.317995 -66.530949 -72.659782 -77.177043
           -81.684571 -86.809782 -92.844472 -97.348815 -102.372663 -108.315616 -112.873584 -117.822402
           -123.587371 -128.286571 -133.586422 -139.635524 -144.842719 -150.044528 -155.756643 -161.825363
           -167.033672 -173.928427 -180.033185 -185.249839 -190.536277 -196.277534 -202.364664 -207.688728
           -213.784862 -220.680330 -226.012256 -232.199529 -239.091864 -244.549926 -251.253964 -258.229991
           -265.203016 -272.208631 -279.248470 -283.643105 -288.342625 -294.378148 -299.738070 -305.875476"
    awk -v known="$known" 'BEGIN { split(known, k, " ") } NR >= 14 && NR <= 61 {
        n = NR - 1; e = $2; ok = e <= k[n - 12] + 1e-6; hit += ok
        if (!ok) miss = miss sprintf(" %d(%.6f vs %.6f)", n, e, k[n - 12])
        if (e < k[n - 12] - 1e-6) below = below sprintf(" %d(%.6f)", n, e) }
        END { printf "sweep 13..60: %d of 48 sizes at the best known energy; missed:%s; below the list:%s\n",
              hit, miss, below }' "$work/sweep/TabPot.dat"
fi
