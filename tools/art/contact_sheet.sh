#!/bin/sh
# Builds the contact-sheet tool beside the game's sources and runs it:
#   tools/art/contact_sheet.sh OUT.png [--only NAME_PART]... [--zoom Z] [--bg RRGGBB] [--boxes]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${NR_ART_BIN:-${TMPDIR:-/tmp}/nr_contact_sheet}
if [ ! -x "$bin" ] || [ -n "$(find "$root/tools/art/contact_sheet.cpp" "$root/src/engine/sprite_loader.cpp" \
        "$root/src/engine/sprite_loader.h" "$root/src/engine/sprite.cpp" -newer "$bin")" ]; then
  ${CXX:-g++} -std=c++20 -O2 -Wall -Wextra -I"$root/src" -DNR_ASSET_DIR="\"$root/assets\"" \
    "$root/tools/art/contact_sheet.cpp" "$root/src/engine/sprite_loader.cpp" "$root/src/engine/sprite.cpp" -o "$bin"
fi
exec "$bin" "$@"
