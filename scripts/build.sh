#!/usr/bin/env bash
# Configures and builds everything into build/ (programs in build/bin/, helper programs
# in build/helpers/). The options are pinned, so a build folder configured differently
# by hand earlier (sanitizers on, no GUI, ...) is set back to what the scripts expect.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLUSTERLAB_GUI=ON \
      -DCLUSTERLAB_SANITIZE=OFF -DCLUSTERLAB_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)"
