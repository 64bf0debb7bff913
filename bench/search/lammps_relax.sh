#!/usr/bin/env bash
# Relaxes a cluster file with LAMMPS's `minimize` (conjugate gradients, lj/cut), stopping
# when the largest force component is at most TOL (our gradient unit; converted to
# LAMMPS's sigma units here). CUTOFF is in sigma: "all" (the default) takes a cutoff
# beyond the cluster's diameter, so LAMMPS minimises the same all-pairs energy we do.
#   lammps_relax.sh FILE [TOL] [CUTOFF]
set -euo pipefail
file="$1"; tol="${2:-1e-5}"; cutoff="${3:-all}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
# Our unit puts the pair minimum at 1; LAMMPS's sigma = 2^(-1/6) of it.
awk -v out="$work/data.lmp" 'NR == 1 { n = int($1 / 3) } NR > 3 && NR <= 3 + n {
    s = 2 ^ (1.0 / 6.0); x[NR] = $1 * s; y[NR] = $2 * s; z[NR] = $3 * s
    for (k = 0; k < 3; k++) ; if (NR == 4 || $1 * s < lo) lo = $1 * s; if (NR == 4 || $1 * s > hi) hi = $1 * s
    if ($2 * s < lo) lo = $2 * s; if ($2 * s > hi) hi = $2 * s; if ($3 * s < lo) lo = $3 * s; if ($3 * s > hi) hi = $3 * s }
  END {
    lo -= 5; hi += 5
    printf "cluster\n\n%d atoms\n1 atom types\n\n%f %f xlo xhi\n%f %f ylo yhi\n%f %f zlo zhi\n\nMasses\n\n1 1.0\n\nAtoms # atomic\n\n", n, lo, hi, lo, hi, lo, hi > out
    for (i = 4; i <= 3 + n; i++) printf "%d 1 %.17g %.17g %.17g\n", i - 3, x[i], y[i], z[i] > out
    printf "%f\n", hi - lo > (out ".span")
  }' "$file"
span=$(cat "$work/data.lmp.span")
[ "$cutoff" = all ] && cutoff=$(awk -v s="$span" 'BEGIN { printf "%.3f", s * 1.8 }')
# Force tolerance: our gradient is dE/du with u = 2^(1/6) x, so |F| = |g| / 2^(1/6).
ftol=$(awk -v t="$tol" 'BEGIN { printf "%.10g", t / 2 ^ (1.0 / 6.0) }')
cat > "$work/in.relax" <<IN
units lj
atom_style atomic
boundary s s s
read_data $work/data.lmp
pair_style lj/cut $cutoff
pair_coeff 1 1 1.0 1.0
neighbor 0.3 bin
neigh_modify one 20000 page 2000000
thermo_style custom step pe fmax fnorm
thermo 1000
thermo_modify norm no
min_style cg
min_modify norm max
minimize 0.0 $ftol 10000000 10000000
variable fm equal fmax
print "FINAL pe=\$(pe:%.8f) fmax=\${fm}"
IN
start=$(date +%s.%N)
lmp -in "$work/in.relax" -log "$work/log" -screen none
end=$(date +%s.%N)
pe=$(awk '/^FINAL/ { sub("pe=", "", $2); print $2 }' "$work/log")
fmax=$(awk '/^FINAL/ { sub("fmax=", "", $3); print $3 }' "$work/log")
evals=$(awk '/Iterations, force evaluations/ { print $NF }' "$work/log" | tail -1)
stop=$(awk '/Stopping criterion/ { $1 = $2 = ""; print }' "$work/log" | tail -1)
awk -v pe="$pe" -v fm="$fmax" -v ev="$evals" -v s="$start" -v e="$end" -v c="$cutoff" -v st="$stop" \
  'BEGIN { printf "lammps-cg cutoff=%s final=%s largest=%.3g evaluations=%s seconds=%.3f (%s)\n", c, pe, fm * 2 ^ (1.0 / 6.0), ev, e - s, st }'
