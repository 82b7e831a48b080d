#!/usr/bin/env bash
# deb_test.sh BUILD WORK: makes the Debian package with CPack and checks it as a packager would:
# the program in /usr/games and its files under /usr, the dependencies on the shared libraries it
# links, on those it loads at run time (libcurl, libvorbisfile, SDL2_image, fontconfig) and on fonts-quicksand, whose font it
# links to; a man page and a launcher that name only the package's own paths; then lintian, which
# must report no error and no warning. Exits 77 (skipped) after the other checks when lintian is
# not installed.
set -euo pipefail
build="$1" work="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/tilemoor_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 'libsdl2-image-2.0-0 (>= 2.6.0)' libsqlite3-0 libc6 \
           libvorbisfile3 'libcurl4 (>= 7.85.0)' libfontconfig1 \
           'fonts-quicksand (>= 0.2016)'; do
    grep -qF "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/games/tilemoor ./usr/share/tilemoor/fonts/NotoSansDevanagari-Regular.ttf \
         ./usr/share/applications/com.tilemoor.Tilemoor.desktop \
         ./usr/share/metainfo/com.tilemoor.Tilemoor.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/com.tilemoor.Tilemoor.png \
         ./usr/share/man/man6/tilemoor.6.gz ./usr/share/doc/tilemoor/copyright \
         ./usr/share/doc/tilemoor/changelog.Debian.gz; do
    grep -qx "$f" <<<"$contents" || fail "the package lacks $f"
done
if grep -q '^\./usr/bin/' <<<"$contents"; then fail "a game package with /usr/bin"; fi
dpkg-deb -c "$deb" | grep -qF \
    './usr/share/tilemoor/fonts/Quicksand-Medium.ttf -> ../../fonts/truetype/quicksand/Quicksand-Medium.ttf' ||
    fail "the Latin font is not a link to fonts-quicksand's"

tree="$work/tree"
dpkg-deb -x "$deb" "$tree"
# Every absolute path the man page names is the package's, and those of the game's own folders
# are in it.
man_text=$(zcat "$tree/usr/share/man/man6/tilemoor.6.gz" | groff -man -rLL=200n -rHY=0 -Tutf8 -P-cbou 2>&1)
paths=$(grep -oE '(^|[[:space:](])/[^[:space:]),;]*' <<<"$man_text" | sed -E 's/^[[:space:](]//; s/[.]$//')
[ -n "$paths" ] || fail "the man page names no installed path"
while read -r path; do
    case "$path" in
        /usr/*) ;;
        *) fail "the man page names $path, outside the package's /usr" ;;
    esac
    case "$path" in
        /usr/share/tilemoor* | /usr/share/doc/tilemoor* | /usr/games/*)
            [ -e "$tree$path" ] || fail "the man page names $path, which the package lacks" ;;
    esac
done <<<"$paths"
exec_line=$(grep '^Exec=' "$tree/usr/share/applications/com.tilemoor.Tilemoor.desktop")
[ "$exec_line" = "Exec=/usr/games/tilemoor" ] || fail "the launcher runs ${exec_line#Exec=}"

if ! command -v lintian >/dev/null; then
    rm -rf "$work"
    echo "package checks passed; lintian skipped: it is not installed (apt-get install lintian)"
    exit 77
fi
report=$(lintian --fail-on error,warning --no-tag-display-limit "$deb" 2>&1) || fail "lintian: $report"
rm -rf "$work"
echo "package test passed"
