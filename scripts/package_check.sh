#!/usr/bin/env bash
# Builds the Debian package, installs it as a player would (apt-get resolving its dependencies) and
# starts the installed game headless; removes it again unless it was installed before. Needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    echo "Package check skipped: installing the package needs root (run scripts/package_check.sh as root)."
    exit 0
fi
deb=$(scripts/package.sh | tail -n 1)
echo "Package: $deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 fonts-dejavu-core; do
    if ! grep -q "$lib" <<<"$depends"; then
        echo "The package does not depend on $lib" >&2
        exit 1
    fi
done

was_installed=0
dpkg-query -W -f='${Status}' nerlo-rummo 2>/dev/null | grep -q "install ok installed" && was_installed=1
data=$(mktemp -d)
cleanup() {
    rm -rf "$data"
    if [ "$was_installed" -eq 0 ]; then dpkg -r nerlo-rummo >/dev/null || true; fi
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null

report=$(cd / && nerlo-rummo --headless --frames 60 --report --data-dir "$data")
if ! grep -q '"room":"menu"' <<<"$report"; then
    echo "The installed game did not start on its title:" >&2
    echo "$report" >&2
    exit 1
fi
for file in /usr/bin/nerlo-master /usr/share/applications/nerlo-rummo.desktop \
            /usr/share/icons/hicolor/256x256/apps/nerlo-rummo.png /usr/lib/systemd/system/nerlo-master.service; do
    [ -e "$file" ] || { echo "The package did not install $file" >&2; exit 1; }
done
echo "Package check passed: $(basename "$deb") installs and its game starts headless."
