#!/usr/bin/env bash
# Builds both Debian packages of this build folder with CPack, into a
# temporary folder, and checks what they hold: the dependencies dpkg-shlibdeps
# found and the ones added by hand, and the files each must install.
#
#   packages.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_depends DEB PACKAGE…: each package is named in Depends (a
# dependency may carry a version or be one of alternatives).
expect_depends() {
  local deb=$1; shift
  local depends
  depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g')
  for package in "$@"; do
    grep -qx -- "$package" <<<"$depends" || fail "$(basename "$deb") does not depend on $package"
  done
}

# expect_files DEB PATH…: each path (a shell pattern) is in the package.
expect_files() {
  local deb=$1; shift
  local files
  files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
  for path in "$@"; do
    grep -q -- "^$path\$" <<<"$files" || fail "$(basename "$deb") has no $path"
  done
}

app=$out/kardia_${version}_amd64.deb
server=$out/kardia-server_${version}_amd64.deb
for deb in "$app" "$server"; do
  [[ -f $deb ]] || { echo "no $(basename "$deb"); CPack made:"; ls "$out"; cat "$out/cpack.log"; exit 1; }
done

# Linked (found by dpkg-shlibdeps) and loaded at run time (added by hand).
expect_depends "$app" libc6 libqt6core6 libqt6quick6 libqt6multimedia6 libqt6texttospeech6 libpocketsphinx3 \
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qt6-qpa-plugins libqt6sql6-sqlite \
  qt6-speech-flite-plugin gstreamer1.0-libav pocketsphinx-en-us fonts-material-design-icons-iconfont
expect_depends "$server" libc6 libqt6core6 libqt6httpserver6 libcurl4 libqt6sql6-sqlite \
  sword-text-kjv sword-text-web sword-text-sparv

expect_files "$app" /usr/bin/kardia /usr/share/applications/kardia.desktop \
  /usr/share/metainfo/org.example.kardia.Kardia.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/kardia.svg /usr/share/icons/hicolor/48x48/apps/kardia.png \
  /usr/share/icons/hicolor/256x256/apps/kardia.png \
  /usr/share/man/man1/kardia.1.gz /usr/share/doc/kardia/copyright /usr/share/doc/kardia/changelog.gz
expect_files "$server" /usr/bin/kardia-server /lib/systemd/system/kardia-server.service /etc/default/kardia-server \
  /usr/share/man/man8/kardia-server.8.gz /usr/share/doc/kardia-server/copyright \
  /usr/share/doc/kardia-server/changelog.gz

# The options file is the administrator's; the service is enabled on install.
dpkg-deb --ctrl-tarfile "$server" | tar -xO ./conffiles | grep -qx /etc/default/kardia-server ||
  fail "kardia-server.deb does not keep /etc/default/kardia-server as a conffile"
dpkg-deb --ctrl-tarfile "$server" | tar -xO ./postinst | grep -q 'deb-systemd-helper.*kardia-server.service' ||
  fail "kardia-server.deb does not enable its service"

# Neither package carries a build or test program.
for deb in "$app" "$server"; do
  extra=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep '/bin/[^/]' | grep -v -e '/kardia$' -e '/kardia-server$' || true)
  [[ -z $extra ]] || fail "$(basename "$deb") carries $extra"
done

[[ $failures -eq 0 ]] || exit 1
echo "both packages hold what they should"
