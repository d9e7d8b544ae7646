#!/usr/bin/env bash
# Sets everything up, builds from scratch under AddressSanitizer and UBSan and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The generated sprites and rooms must be what their scripts make; this fails before the long build.
python3 tools/regenerate.py --check
rm -rf build-test
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNR_SANITIZE=ON -DNR_BENCH=ON -DNR_WERROR=ON
cmake --build build-test
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
if [ -x scripts/fuzz.sh ]; then
    scripts/fuzz.sh 60
fi
# The Debian package builds, installs and starts (as root only, as CI runs).
scripts/package_check.sh
