#!/usr/bin/env bash
# The instructions one frame costs, exact from run to run: the game runs N+1 frames and 1 frame
# under callgrind, and the difference divided by N is what a frame adds beyond start-up.
#
#   bench/callgrind_frame.sh window GAME [N]   a windowed hd_level frame (needs DISPLAY; run it under
#                                              Xvfb), SDL's software renderer, the committed replay
#   bench/callgrind_frame.sh logic GAME [N]    a headless hd_level16 frame: right and run held,
#                                              a jump on a beat
#   bench/callgrind_frame.sh sync BENCH [N]     the server's synchronisation frame of 8 players with 20
#                                              entities each, sending to no socket, with and without
#                                              the resends (bench/sync_bench.cpp)
#
# GAME is a Release build of nerlo-rummo, BENCH one of bench/nr_bench. Prints "instructions per
# frame: X" (for sync, one line for each variant).
set -euo pipefail
mode=${1:?window or logic}
game=${2:?the game}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case "$mode" in
    window)
        n=${3:-600}
        room=hd_level
        replay="$root/tests/replays/hd_level.replay"
        flags=(--renderer software)
        # Builds from before the option was there: SDL's software renderer drawing into the window's
        # own pixels, as the option does.
        "$game" --help | grep -q -- --renderer || flags=()
        export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
        ;;
    logic)
        n=${3:-3599}
        room=hd_level16
        replay="$work/beat.replay"
        flags=(--headless)
        { echo "0 right down"; echo "0 z down"; for ((f = 20; f < n + 1; f += 40)); do echo "$f space down"; echo "$((f + 16)) space up"; done; } > "$replay"
        ;;
    sync)
        n=${3:-200}
        for variant in "sockets:0/resends:1" "sockets:0/resends:0"; do
            count_sync() {  # FRAMES
                NR_SYNC_FRAMES=$1 valgrind --tool=callgrind --callgrind-out-file="$work/cg.sync.$1" "$game" \
                    --benchmark_filter="sync_pass_8x20/$variant/" > /dev/null 2> "$work/log.sync.$1"
                grep -E '^(summary|totals):' "$work/cg.sync.$1" | head -n 1 | awk '{print $2}'
            }
            one=$(count_sync 1)
            many=$(count_sync $((n + 1)))
            echo "$variant instructions per frame: $(( (many - one) / n ))"
        done
        exit 0
        ;;
    *) echo "mode: window, logic or sync" >&2; exit 2 ;;
esac

count() {  # FRAMES
    rm -rf "$work/data"
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$work/cg.$1.%p" "$game" "${flags[@]}" --seed 1 --room "$room" \
        --frames "$1" --replay "$replay" --data-dir "$work/data" > /dev/null 2> "$work/log.$1"
    # The display's libraries may start helper processes; the game is the first process. All its
    # threads count (the start shares its work among a few), but the one that makes the music: it runs
    # to its end in a long run and is stopped at once in a short one.
    local pid total=0 file
    pid=$(head -n 1 "$work/log.$1" | sed 's/^==\([0-9]*\)==.*/\1/')
    for file in "$work/cg.$1.$pid"-*; do
        grep -q 'render_song' "$file" && continue
        total=$((total + $(grep -E '^(summary|totals):' "$file" | head -n 1 | awk '{print $2}')))
    done
    echo "$total"
}

one=$(count 1)
many=$(count $((n + 1)))
echo "frames: $n  start-up and one frame: $one  start-up and $((n + 1)) frames: $many"
echo "instructions per frame: $(( (many - one) / n ))"
