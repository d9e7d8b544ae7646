#!/usr/bin/env bash
# Sets everything up, builds from scratch under AddressSanitizer and UBSan and runs every test, the
# fuzz targets a minute each and the Debian package's check. Each phase says how long it took.
#
# The tests leave much of the machine idle (they wait on processes, sockets and timers), so the fuzz
# targets and the package are built meanwhile, at the lowest priority: they take only what the main
# build and the tests leave. Nothing runs beside the fuzz targets themselves: each has its minute
# with the machine to itself and the other target of its pair.
set -euo pipefail
cd "$(dirname "$0")/.."

phase_start=$SECONDS
phase() {  # NAME: ends the phase before
    echo "== ${1}: done in $((SECONDS - phase_start)) s"
    phase_start=$SECONDS
}

scripts/deps.sh
phase "packages"
# The generated sprites and rooms must be what their scripts make; this fails before the long build.
python3 tools/regenerate.py --check
phase "generated files"

# The builds that the end of the run needs, started now at the lowest priority. Their output goes to
# a log that is shown if they fail.
rm -rf build-test build-fuzz build-package
mkdir -p build-test
# In a process group of their own, so that a failing run takes them down with it. A new session is
# also a new scheduling group where the system groups each session's processes, and such a group gets
# an equal share of the processors whatever the niceness of its processes: the group itself is made
# the least wanted, or the side builds would take half the machine from the main build.
setsid bash -c '{ [ ! -w /proc/self/autogroup ] || echo 19 > /proc/self/autogroup; } 2> /dev/null
                nice -n 19 scripts/fuzz.sh --build-only &&
                { [ "$(id -u)" -ne 0 ] || nice -n 19 scripts/package.sh > /dev/null; }' \
    > build-test/side-builds.log 2>&1 &
side_builds=$!
trap 'kill -- "-$side_builds" 2> /dev/null || true' EXIT

# Line tables are all a sanitizer's report needs (file and line of each frame), and they build a
# seventh faster than full debugging information.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DNR_SANITIZE=ON -DNR_BENCH=ON \
    -DNR_WERROR=ON
cmake --build build-test
phase "configure and build"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Twice as many tests as cores: half their time is spent waiting.
ctest --test-dir build-test --output-on-failure -j"$(($(nproc) * 2))"
phase "tests"

if ! wait "$side_builds"; then
    cat build-test/side-builds.log
    echo "test.sh: building the fuzz targets or the package failed" >&2
    exit 1
fi
phase "the rest of the fuzz and package builds"
if [ -x scripts/fuzz.sh ]; then
    scripts/fuzz.sh 60
fi
phase "fuzzing"
# The Debian package builds, installs and starts (as root only, as CI runs).
scripts/package_check.sh
phase "package check"
