#!/usr/bin/env bash
# Plays every level headless from a fixed seed with the same input and prints each run's --report
# line and a checksum of its per-frame trace, one level a line. Run it before and after a change
# that must not alter the game (a speed-up, a restructuring) and compare the two files:
#
#     tools/guard_reports.sh build/nerlo-rummo > before.txt
#     ... change, rebuild ...
#     tools/guard_reports.sh build/nerlo-rummo > after.txt && diff before.txt after.txt
#
# The input: hold right from the first frame and jump on a beat (Space down 16 frames of every 40),
# 3,000 frames in every level; then the committed replay of the first level. Each level is also drawn
# off-screen for a few frames and the checksum of the picture printed (SHOTS=0 leaves that out), so
# a change to the drawing that shows is caught too.
set -euo pipefail
game=${1:-build/nerlo-rummo}
frames=${FRAMES:-3000}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

beat="$work/beat.replay"
{
    echo "# hold right, jump on a beat"
    echo "0 right down"
    for ((f = 20; f < frames; f += 40)); do
        echo "$f space down"
        echo "$((f + 16)) space up"
    done
} > "$beat"

play() {  # ROOM REPLAY LABEL
    local data="$work/data-$3"
    mkdir -p "$data"
    local report
    report=$("$game" --headless --seed 7 --room "$1" --frames "$frames" --replay "$2" --data-dir "$data" \
        --trace "$work/trace" --report | tail -n 1)
    echo "$3 $report trace=$(md5sum < "$work/trace" | cut -d' ' -f1)"
}

play hd_level "$beat" hd_level
for n in $(seq 2 25); do
    play "hd_level$n" "$beat" "hd_level$n"
done
play hd_level "$root/tests/replays/hd_level.replay" hd_level:committed

if [ "${SHOTS:-1}" != 0 ]; then
    for room in hd_level $(seq -f 'hd_level%g' 2 25); do
        for at in 1 150 400; do
            rm -rf "$work/shots"
            "$game" --headless --seed 7 --room "$room" --frames "$at" --replay "$beat" --data-dir "$work/shots" \
                --screenshot "$work/shot.png" > /dev/null
            echo "$room:picture@$at $(md5sum < "$work/shot.png" | cut -d' ' -f1)"
        done
    done
fi
