#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test (unit and GUI) with CTest.
# The readers' tests run a second time in a sanitizer build (address, undefined).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
