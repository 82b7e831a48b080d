#!/usr/bin/env bash
# install_test.sh BUILD SOURCE WORK [SANITIZED]: installs the build into a scratch prefix under WORK and checks
# what a desktop finds there (launcher, icons, metainfo, man page, licences, no build paths in the
# program); then moves the prefix and plays a headless script with the moved program from another
# working folder, and checks how the asset folder is chosen and refused.
set -euo pipefail
build="$1" source="$2" work="$3" sanitized="${4:-OFF}"
app=com.tilemoor.Tilemoor
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
p="$work/prefix"
for f in bin/tilemoor share/tilemoor/fonts/Quicksand-Medium.ttf share/tilemoor/art/tile.svg \
         share/tilemoor/audio/tap.ogg share/applications/$app.desktop \
         share/metainfo/$app.metainfo.xml share/icons/hicolor/scalable/apps/$app.svg \
         share/man/man6/tilemoor.6 share/doc/tilemoor/Quicksand-OFL.txt \
         share/doc/tilemoor/NotoSansDevanagari-OFL.txt share/doc/tilemoor/copyright; do
    [ -s "$p/$f" ] || fail "$f is not installed"
done
for size in 16 24 32 48 64 128 256 512; do
    png="$p/share/icons/hicolor/${size}x${size}/apps/$app.png"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $png: $(file "$png")"
done
grep -qx 'Categories=Game;LogicGame;' "$p/share/applications/$app.desktop" || fail "categories"
grep -qx "Icon=$app" "$p/share/applications/$app.desktop" || fail "icon name"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$p/share/applications/$app.desktop" || fail "the launcher is invalid"
fi
appstreamcli validate --no-net --pedantic "$p/share/metainfo/$app.metainfo.xml" ||
    fail "the metainfo is invalid"
grep -q '<release version=' "$p/share/metainfo/$app.metainfo.xml" || fail "no release entry"
# The man page is filled in with the prefix of this install, not the configured one (formatted
# wide: the scratch prefix is longer than a line).
groff -man -rLL=200n -Tutf8 -z "$p/share/man/man6/tilemoor.6" 2>&1 | grep . && fail "man page warnings"
grep -qF "$p/share/tilemoor/" "$p/share/man/man6/tilemoor.6" || fail "the man page names another prefix"
# Nothing of the build machine's folders is left in the program (a sanitizer build keeps them
# in its checks' source locations; it is never shipped).
[ "$sanitized" = ON ] || for dir in "$source" "$build"; do
    if grep -aqF "$dir" "$p/bin/tilemoor"; then fail "the program names $dir"; fi
done

# Relocation: the moved prefix still finds its assets, from any working folder.
mv "$p" "$work/moved"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
env -u TILEMOOR_ASSETS "$work/moved/bin/tilemoor" --headless \
    --script "$source/tests/install/play.script" --log-out "$work/play.log" ||
    fail "the moved program did not play (log: $work/play.log)"
file shot.png | grep -q "PNG image data, 720 x 1280" || fail "no screenshot"

# The asset folder can be named, and a wrong one is refused with a clear error and code 2.
cp -r "$work/moved/share/tilemoor" "$work/assets-copy"
TILEMOOR_ASSETS="$work/assets-copy" "$work/moved/bin/tilemoor" --headless \
    --script "$source/tests/install/play.script" || fail "TILEMOOR_ASSETS was not used"
set +e
"$work/moved/bin/tilemoor" --assets "$work/elsewhere" --headless \
    --script "$source/tests/install/play.script" 2>"$work/err.txt"
code=$?
set -e
[ "$code" -eq 2 ] || fail "a wrong --assets folder gave code $code"
grep -q "not the game's asset folder" "$work/err.txt" || fail "unclear error: $(cat "$work/err.txt")"
mv "$work/moved/share/tilemoor" "$work/moved/share/gone"
set +e
env -u TILEMOOR_ASSETS "$work/moved/bin/tilemoor" --headless \
    --script "$source/tests/install/play.script" 2>"$work/err.txt"
code=$?
set -e
[ "$code" -eq 2 ] || fail "missing assets gave code $code"
grep -q -- "--assets DIR" "$work/err.txt" || fail "unclear error: $(cat "$work/err.txt")"
rm -rf "$work"
echo "install test passed"
