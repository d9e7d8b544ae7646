#!/usr/bin/env bash
# Side-by-side runs in one go, alternately, on the same display (run them under Xvfb; DISPLAY names
# it), SDL's software renderer, no sound device:
#
#   bench/side_by_side.sh startup GAME [RUNS]
#       the time from starting the program to its first frame on the screen, for the game and for
#       Debian's supertux2 (its first level, the same 1200x720 window), RUNS times each (default 10)
#   bench/side_by_side.sh cpu GAME [RUNS]
#       the processor time a second of play costs (user and system, the display's own not counted):
#       the game playing hd_level's committed replay for 20 s at its own pace, the peer in its first
#       level for 20 s, RUNS times each (default 3)
#   bench/side_by_side.sh frames GAME OLD_GAME [RUNS]
#       the windowed hd_level frame (update, draw and present) of two builds of the game, the
#       committed replay, 600 frames a run, RUNS runs each (default 5): the mean, the 99th percentile
#       and the longest frame of each build over all its runs
#
# GAME and OLD_GAME are Release builds of nerlo-rummo (a build from before --renderer gets SDL's
# software renderer drawing into the window's pixels through the environment). A small library put in
# front of SDL notes the time of every picture handed to the window (SDL_RenderPresent,
# SDL_UpdateWindowSurface or an OpenGL swap): the first counted from just before the program starts,
# and each later one from the moment the frame's wait for its turn ended (the frame's own work).
# Prints each run, the medians or percentiles, and the ratio of the first program's to the second's.
set -euo pipefail
mode=${1:?startup, cpu or frames}
game=${2:?the game}
root=$(cd "$(dirname "$0")/.." && pwd)
peer=${PEER:-/usr/games/supertux2}
level=${PEER_LEVEL:-/usr/share/games/supertux2/levels/world1/welcome_antarctica.stl}
[ -n "${DISPLAY:-}" ] || { echo "DISPLAY is not set: run it under Xvfb" >&2; exit 2; }
case "$mode" in
    startup | cpu)
        runs=${3:-10}
        [ "$mode" = startup ] || runs=${3:-3}
        [ -x "$peer" ] || { echo "$peer is missing (apt-get install supertux)" >&2; exit 2; }
        ;;
    frames)
        old=${3:?the older build}
        runs=${4:-5}
        ;;
    *) echo "mode: startup, cpu or frames" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/first.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static int noted;
static long long woke, presented;  /* when the last wait for a frame's turn ended; the last frame */
static FILE* frames;
static long long now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}
static void note(void) {
    long long now = now_ns();
    if (noted) {
        const char* path = getenv("FRAME_TIMES_OUT");
        /* A frame that had no wait, being late, began when the one before it was shown. */
        long long began = woke > presented ? woke : presented;
        if (path && began) {
            if (!frames) frames = fopen(path, "w");
            if (frames) fprintf(frames, "%.3f\n", (double)(now - began) / 1e6);
        }
        presented = now;
        return;
    }
    noted = 1;
    presented = now;
    const char* t0 = getenv("FIRST_FRAME_T0");
    const char* out = getenv("FIRST_FRAME_OUT");
    if (!t0 || !out) return;
    FILE* f = fopen(out, "w");
    if (!f) return;
    fprintf(f, "%.1f\n", (double)(now - atoll(t0)) / 1e6);
    fclose(f);
}
/* The game's main thread waits for each frame's turn with std::this_thread::sleep_until; the waits
   of other threads (the sound's) are not a frame's. */
static void woke_up(void) {
    if (syscall(SYS_gettid) == getpid()) woke = now_ns();
}
int clock_nanosleep(clockid_t clock, int flags, const struct timespec* t, struct timespec* rest) {
    static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "clock_nanosleep");
    int r = real(clock, flags, t, rest);
    woke_up();
    return r;
}
int nanosleep(const struct timespec* t, struct timespec* rest) {
    static int (*real)(const struct timespec*, struct timespec*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "nanosleep");
    int r = real(t, rest);
    woke_up();
    return r;
}
__attribute__((destructor)) static void done(void) {
    if (frames) fclose(frames);
}
#define FORWARD(ret, name, params, args)                              \
    ret name params {                                                 \
        note();                                                       \
        static ret(*real) params;                                     \
        if (!real) *(void**)&real = dlsym(RTLD_NEXT, #name);          \
        return real args;                                             \
    }
FORWARD(int, SDL_UpdateWindowSurface, (void* w), (w))
FORWARD(int, SDL_UpdateWindowSurfaceRects, (void* w, const void* r, int n), (w, r, n))
void SDL_RenderPresent(void* r) {
    note();
    static void (*real)(void*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(r);
}
void SDL_GL_SwapWindow(void* w) {
    note();
    static void (*real)(void*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(w);
}
EOF
cc -shared -fPIC -O2 -o "$work/first.so" "$work/first.c" -ldl

# Starts the program, waits for its first frame (at most 30 s) and ends it.
first_frame() {  # PROGRAM ARGS...
    rm -f "$work/out"
    FIRST_FRAME_OUT="$work/out" LD_PRELOAD="$work/first.so" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
        FIRST_FRAME_T0=$(date +%s%N) "$@" > /dev/null 2>&1 &
    local pid=$! i=0
    while [ ! -s "$work/out" ] && [ $i -lt 3000 ]; do
        sleep 0.01
        i=$((i + 1))
    done
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    cat "$work/out" 2> /dev/null || echo "none"
}

# The frames of one run of a build: the committed replay of hd_level, 600 frames.
frame_times() {  # GAME OUT
    local flags=(--renderer software)
    "$1" --help | grep -q -- --renderer || flags=()
    rm -rf "$work/data"
    FRAME_TIMES_OUT="$2" LD_PRELOAD="$work/first.so" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
        SDL_FRAMEBUFFER_ACCELERATION=0 "$1" "${flags[@]}" --seed 1 --room hd_level --frames 601 \
        --replay "$root/tests/replays/hd_level.replay" --data-dir "$work/data" > /dev/null 2>&1
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# The game and the peer alternately, RUNS times, each run with fresh folders: `game_figure` and
# `peer_figure` print one figure each. Prints each run, the medians and the game's over the peer's.
against_peer() {  # UNIT
    : > "$work/game.figures"
    : > "$work/peer.figures"
    for ((r = 1; r <= runs; r++)); do
        rm -rf "$work/data" "$work/peer-home"
        mkdir -p "$work/data" "$work/peer-home"
        local g p
        g=$(game_figure)
        p=$(peer_figure)
        echo "run $r: game $g $1, peer $p $1"
        echo "$g" >> "$work/game.figures"
        echo "$p" >> "$work/peer.figures"
    done
    local gm pm
    gm=$(median < "$work/game.figures")
    pm=$(median < "$work/peer.figures")
    echo "median: game $gm $1, peer $pm $1, game / peer $(awk -v g="$gm" -v p="$pm" 'BEGIN {printf "%.2f", g / p}')"
}
peer_home=(env HOME="$work/peer-home" SUPERTUX2_USER_DIR="$work/peer-home")
peer_args=(--renderer sdl -w -g 1200x720 --disable-sound --disable-music "$level")

if [ "$mode" = cpu ]; then
    # Processor seconds per second of the run, from the rusage of the program (and what it waited for).
    per_second() {  # PROGRAM ARGS...
        SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software /usr/bin/time -f "%e %U %S" -o "$work/t" "$@" \
            > /dev/null 2>&1 || true
        # An ended run (the peer's, by the timeout) puts its exit status on a line of its own first.
        tail -n 1 "$work/t" | awk '{printf "%.3f", ($2 + $3) / $1}'
    }
    flags=(--renderer software)
    "$game" --help | grep -q -- --renderer || flags=()
    game_figure() {
        per_second "$game" "${flags[@]}" --seed 1 --room hd_level --frames 1200 \
            --replay "$root/tests/replays/hd_level.replay" --data-dir "$work/data"
    }
    peer_figure() { per_second timeout -s INT 20 "${peer_home[@]}" "$peer" "${peer_args[@]}"; }
    against_peer "processor seconds a second"
    exit 0
fi

if [ "$mode" = frames ]; then
    : > "$work/new.all"
    : > "$work/old.all"
    stats() { sort -n | awk '{v[NR] = $1; s += $1} END {i = int(NR * 0.99); if (i < 1) i = 1; printf "%d frames, mean %.2f ms, p99 %.2f ms, longest %.2f ms", NR, s / NR, v[i], v[NR]}'; }
    for ((r = 1; r <= runs; r++)); do
        frame_times "$game" "$work/new.$r"
        frame_times "$old" "$work/old.$r"
        echo "run $r: new $(stats < "$work/new.$r"); old $(stats < "$work/old.$r")"
        cat "$work/new.$r" >> "$work/new.all"
        cat "$work/old.$r" >> "$work/old.all"
    done
    echo "all: new $(stats < "$work/new.all")"
    echo "all: old $(stats < "$work/old.all")"
    p99() { sort -n | awk '{v[NR] = $1} END {i = int(NR * 0.99); if (i < 1) i = 1; print v[i]}'; }
    echo "p99 new / old $(awk -v a="$(p99 < "$work/new.all")" -v b="$(p99 < "$work/old.all")" 'BEGIN {printf "%.2f", a / b}')"
    exit 0
fi

game_figure() { first_frame "$game" --renderer software --room hd_level --data-dir "$work/data"; }
peer_figure() { first_frame "${peer_home[@]}" "$peer" "${peer_args[@]}"; }
against_peer ms
