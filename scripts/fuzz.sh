#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ into build-fuzz and runs each for SECONDS seconds, JOBS
# targets at a time (FUZZ_JOBS, 2 unless set), so the whole run takes about SECONDS times the number
# of targets divided by JOBS. Exits non-zero when a target finds a crash, a sanitizer report or a
# broken check; what it found is kept in build-fuzz/artifacts/.
#
#   scripts/fuzz.sh --build-only   builds the targets and runs none
set -euo pipefail
build_only=0
if [ "${1:-}" = --build-only ]; then
    build_only=1
    set -- 1
fi
seconds="${1:-15}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 SECONDS (a whole number, at least 1), or $0 --build-only" >&2
    exit 2
fi
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is missing (scripts/deps.sh installs it)" >&2
    exit 2
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNR_FUZZ=ON -DNR_TESTS=OFF -DNR_SDL=OFF -DNR_BENCH=OFF -DNR_SANITIZE=OFF >/dev/null
targets=(byte_buffer master_datagram master_stream skarn vorn_networking vorn_server_receive vorn_client_receive vorn_instances)
jobs="${FUZZ_JOBS:-2}"
if ! [[ "$jobs" =~ ^[0-9]+$ ]] || [ "$jobs" -lt 1 ]; then jobs=1; fi
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"
[ "$build_only" -eq 0 ] || exit 0

mkdir -p build-fuzz/artifacts
# One target: the seeds are read but not written to; new finds go to the corpus in the build folder.
# The fuzzer's running commentary goes to a log, and the outcome to a status file.
run_target() {
    local t="$1" corpus="build-fuzz/corpus/$1" log="build-fuzz/$1.log"
    mkdir -p "$corpus" "fuzz/seeds/$t"
    if "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-" "$corpus" "fuzz/seeds/$t" >"$log" 2>&1; then
        echo ok >"build-fuzz/$t.status"
    else
        echo failed >"build-fuzz/$t.status"
    fi
}
running=0
for t in "${targets[@]}"; do
    rm -f "build-fuzz/$t.status"
    echo "== fuzz_$t for ${seconds}s"
    run_target "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

failed=()
for t in "${targets[@]}"; do
    log="build-fuzz/$t.log"
    if [ "$(cat "build-fuzz/$t.status" 2>/dev/null)" = ok ]; then
        echo "fuzz_$t: $(grep -E "^(Done|stat::number_of_executed_units)" "$log" | tr '\n' ' ')"
    else
        cat "$log"
        failed+=("$t")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: findings in: ${failed[*]} (see build-fuzz/artifacts/)" >&2
    exit 1
fi
echo "fuzz.sh: no findings"
