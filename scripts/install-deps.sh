#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# As root it installs what is missing; otherwise it prints the apt-get line to run.
#
#   scripts/install-deps.sh           # building and running
#   scripts/install-deps.sh --tests   # also what the tests use besides: ASE (the XYZ
#                                     # interop test, the Python module's), pytest (the
#                                     # Python module's tests), Slurm and munge (the Slurm
#                                     # tests), iproute2 (the campaign test's network
#                                     # namespaces)
#
# Without root the test extras are only listed: the tests that need them are skipped.
set -euo pipefail
pkgs=(g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev freeglut3-dev libglu1-mesa-dev
      libgl1-mesa-dri libosmesa6-dev libpng-dev xvfb xauth xdotool x11-apps imagemagick parallel
      libplplot-dev plplot-driver-cairo libcairo2-dev fonts-dejavu-core
      pybind11-dev python3-dev python3-numpy)
test_pkgs=()
case "${1:-}" in
  "") ;;
  --tests) test_pkgs=(python3-ase python3-pytest slurm-wlm munge iproute2) ;;
  *) echo "usage: scripts/install-deps.sh [--tests]" >&2; exit 2 ;;
esac

is_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${pkgs[@]}"; do
  is_installed "$p" || missing+=("$p")
done
missing_tests=()
for p in "${test_pkgs[@]}"; do
  is_installed "$p" || missing_tests+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_tests[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq </dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" "${missing_tests[@]}" </dev/null
elif [ ${#missing[@]} -eq 0 ]; then
  echo "Not installed, so the tests that use them are skipped: ${missing_tests[*]}"
  echo "  (as root: apt-get install -y ${missing_tests[*]})"
else
  echo "Missing packages. Run as root:"
  echo "  apt-get install -y ${missing[*]}${missing_tests[*]:+ ${missing_tests[*]}}"
  exit 1
fi
