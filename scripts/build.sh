#!/usr/bin/env bash
# Configures and builds everything into build/ (programs in build/bin/, helper programs
# in build/helpers/). The options are pinned, so a build folder configured differently
# by hand earlier (sanitizers on, no GUI, ...) is set back to what the scripts expect.
set -euo pipefail
cd "$(dirname "$0")/.."
# cmake's configure report stays hidden, all but the line that says the benchmarks are
# not built (Google Benchmark is missing) and the one that says the Python module is not
# (pybind11 is missing), which go to standard error: the build goes
# on without them, and should not do so without a word.
configured=$(cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLUSTERLAB_GUI=ON \
      -DCLUSTERLAB_SANITIZE=OFF -DCLUSTERLAB_BENCH=ON)
missing=$(grep -m1 "Google Benchmark not found" <<<"$configured" || true)
if [ -n "$missing" ]; then
  echo "build.sh: ${missing#-- } (Debian package libbenchmark-dev)" >&2
fi
nopython=$(grep -m1 "the Python module is not built" <<<"$configured" || true)
if [ -n "$nopython" ]; then
  echo "build.sh: ${nopython#-- }" >&2
fi
cmake --build build -j"$(nproc)"
