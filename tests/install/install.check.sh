#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs:
# both programs, the menu entry and the icon, and that each program answers
# --version and --help without a window system.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

for f in bin/kardia bin/kardia-server share/applications/kardia.desktop \
         share/icons/hicolor/scalable/apps/kardia.svg \
         share/icons/hicolor/48x48/apps/kardia.png share/icons/hicolor/256x256/apps/kardia.png; do
  [ -s "$prefix/$f" ] || { echo "missing: $f"; exit 1; }
done
desktop=$prefix/share/applications/kardia.desktop
for key in 'Name=Kardia' 'Exec=kardia' 'Icon=kardia' 'Categories=Education;' 'Type=Application'; do
  grep -qx "$key" "$desktop" || { echo "kardia.desktop lacks $key"; exit 1; }
done
grep -q '^Comment=.' "$desktop" || { echo "kardia.desktop lacks a Comment"; exit 1; }

env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/kardia" --version | grep -Eq '^kardia [0-9]+\.[0-9]+'
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/kardia" --help | grep -q -- '--version'
"$prefix/bin/kardia-server" --version | grep -Eq '^kardia-server [0-9]+\.[0-9]+'
"$prefix/bin/kardia-server" --help | grep -q -- '--listen'
echo "install: ok"
