#!/usr/bin/env bash
# Sets everything up, builds the game and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DNR_TESTS=OFF >/dev/null
cmake --build build
exec build/nerlo-rummo "$@"
