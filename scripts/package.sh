#!/usr/bin/env bash
# Builds the Debian package: a Release build of the programs (no tests, no benchmarks) installed
# under /usr, packed by CPack. Prints the package's path last.
#   scripts/package.sh [BUILD_FOLDER]      (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DNR_TESTS=OFF -DNR_BENCH=OFF -DNR_FUZZ=OFF -DNR_SANITIZE=OFF >/dev/null
cmake --build "$build"
rm -f "$build"/nerlo-rummo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/nerlo-rummo_*.deb
