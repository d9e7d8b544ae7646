#!/usr/bin/env bash
# The game and Debian's supertux2 (its first level) measured alternately in one run, in the same
# 1200x720 window on the same display, both on SDL's software renderer, with no sound device:
#
#   bench/side_by_side.sh startup GAME [RUNS]   the time from starting the program to its first frame
#                                               on the screen, RUNS times each (default 10)
#
# GAME is a Release build of nerlo-rummo; DISPLAY names the display (run it under Xvfb). A small
# library put in front of SDL notes the time of the first picture either program hands to the window
# (SDL_RenderPresent, SDL_UpdateWindowSurface or an OpenGL swap), counted from just before the
# program is started. Prints each run and the medians, and the ratio of the game's median to the
# peer's.
set -euo pipefail
mode=${1:?startup}
game=${2:?the game}
runs=${3:-10}
peer=${PEER:-/usr/games/supertux2}
level=${PEER_LEVEL:-/usr/share/games/supertux2/levels/world1/welcome_antarctica.stl}
[ "$mode" = startup ] || { echo "mode: startup" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "DISPLAY is not set: run it under Xvfb" >&2; exit 2; }
[ -x "$peer" ] || { echo "$peer is missing (apt-get install supertux)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/first.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int noted;
static void note(void) {
    if (noted) return;
    noted = 1;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    const char* t0 = getenv("FIRST_FRAME_T0");
    const char* out = getenv("FIRST_FRAME_OUT");
    if (!t0 || !out) return;
    long long now = (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
    FILE* f = fopen(out, "w");
    if (!f) return;
    fprintf(f, "%.1f\n", (double)(now - atoll(t0)) / 1e6);
    fclose(f);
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

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: > "$work/game.ms"
: > "$work/peer.ms"
for ((r = 1; r <= runs; r++)); do
    rm -rf "$work/data" "$work/peer-home"
    mkdir -p "$work/data" "$work/peer-home"
    g=$(first_frame "$game" --renderer software --room hd_level --data-dir "$work/data")
    p=$(first_frame env HOME="$work/peer-home" SUPERTUX2_USER_DIR="$work/peer-home" "$peer" --renderer sdl \
        -w -g 1200x720 --disable-sound --disable-music "$level")
    echo "run $r: game $g ms, peer $p ms"
    echo "$g" >> "$work/game.ms"
    echo "$p" >> "$work/peer.ms"
done
gm=$(median < "$work/game.ms")
pm=$(median < "$work/peer.ms")
echo "median: game $gm ms, peer $pm ms, game / peer $(awk -v g="$gm" -v p="$pm" 'BEGIN {printf "%.2f", g / p}')"
