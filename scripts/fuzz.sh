#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ into build-fuzz and runs each for SECONDS seconds (the
# targets run one after another, so the whole run takes about four times SECONDS). Exits non-zero
# when a target finds a crash, a sanitizer report or a broken check; what it found is kept in
# build-fuzz/artifacts/.
set -euo pipefail
seconds="${1:-15}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 SECONDS (a whole number, at least 1)" >&2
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
targets=(byte_buffer master_datagram master_stream skarn)
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

mkdir -p build-fuzz/artifacts
failed=()
for t in "${targets[@]}"; do
    corpus="build-fuzz/corpus/$t"
    mkdir -p "$corpus"
    echo "== fuzz_$t for ${seconds}s"
    # The seeds are read but not written to; new finds go to the corpus in the build folder. The
    # fuzzer's running commentary goes to a log; its last lines are shown, all of it on a finding.
    log="build-fuzz/$t.log"
    if "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-" "$corpus" "fuzz/seeds/$t" >"$log" 2>&1; then
        grep -E "^(Done|stat::number_of_executed_units)" "$log" || tail -n 3 "$log"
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
