#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing:
#   scripts/deps.sh [PACKAGE...]          everything the test suite needs, and PACKAGEs
#   scripts/deps.sh --build [PACKAGE...]  a compiler, make and CMake only: enough to build
#                                         and install the library and kestle (no tests)
set -euo pipefail
# python3 generates the man pages, git serves the FetchContent check, man-db
# and lintian check the installed pages and the Debian packages; the release
# preset builds the Python module for Debian's python3 and numpy (python3-dev,
# python3-numpy), and the reproducibility check builds the wheel and the sdist
# (python3-setuptools, -wheel, -pip, -venv, -build) and shows a difference
# with diffoscope-minimal.
packages=(cmake g++ make binutils pkg-config dpkg-dev file libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev
  libgmp-dev clang libclang-rt-14-dev valgrind python3 git gzip man-db lintian python3-dev python3-numpy
  python3-setuptools python3-wheel python3-pip python3-venv python3-build diffoscope-minimal)
if [[ ${1:-} == --build ]]; then
  shift
  packages=(cmake g++ make)
fi
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
