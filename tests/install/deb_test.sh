#!/usr/bin/env bash
# deb_test.sh BUILD WORK: makes the Debian package with CPack and checks that it installs the
# program and its desktop files under /usr and depends on the shared libraries it links and on
# those it loads at run time (libcurl, SDL2_mixer).
set -euo pipefail
build="$1" work="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/tilemoor_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsqlite3-0 libc6 \
           'libsdl2-mixer-2.0-0 (>= 2.6.0)' 'libcurl4 (>= 7.85.0)'; do
    grep -qF "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/tilemoor ./usr/share/tilemoor/fonts/Quicksand-Medium.ttf \
         ./usr/share/applications/com.tilemoor.Tilemoor.desktop \
         ./usr/share/metainfo/com.tilemoor.Tilemoor.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/com.tilemoor.Tilemoor.png \
         ./usr/share/man/man6/tilemoor.6; do
    grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
rm -rf "$work"
echo "package test passed"
