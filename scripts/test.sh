#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test (unit, GUI and the Slurm
# job array and campaign, which need root) with CTest.
# The tests that need no window (the readers' random-input tests among them) run once
# more in a build with the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh
jobs=$(nproc)
(cd build && ctest --output-on-failure -j"$jobs" --timeout 900)

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCLUSTERLAB_SANITIZE=ON \
      -DCLUSTERLAB_GUI=OFF -DCLUSTERLAB_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
# The font and plotting libraries' caches live as long as the process (tests/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
(cd build-sanitize && ctest --output-on-failure -j"$jobs" --timeout 900)
