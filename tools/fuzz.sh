#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan) into build-fuzz/ (or the folder
# in $TILEMOOR_FUZZ_BUILD) and runs each for FUZZ_SECONDS (default 20) over its seed corpus, from
# the fixed random seed FUZZ_SEED (default 1) so that a run can be repeated (0 seconds: each
# corpus input replayed once, no new inputs): the
# checked-in seeds of fuzz/corpus/<target>, the scenario scripts for the script runner, and a
# record the game itself writes for the record loader. A crash stops the run with its input saved
# as build-fuzz/crash-*; add that input to fuzz/corpus/<target> once it is fixed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TILEMOOR_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTM_FUZZ=ON -DTM_SANITIZE=ON \
    -DTM_BUILD_TESTS=OFF -DTM_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target fuzz_script fuzz_settings fuzz_record fuzz_raster fuzz_svg fuzz_clip tilemoor

work="$build/fuzz-corpus"
rm -rf "$work"
mkdir -p "$work/script" "$work/settings" "$work/record" "$work/raster" "$work/svg" "$work/clip"
cp "$root"/fuzz/corpus/script/* "$root"/tests/scenarios/*.script "$work/script/"
cp "$root"/fuzz/corpus/settings/* "$work/settings/"
cp "$root"/fuzz/corpus/raster/* "$work/raster/"
# Seeds for the SVG parser: the game's own art and a few documents of other shapes.
cp "$root"/assets/art/*.svg "$root"/fuzz/corpus/svg/* "$work/svg/"
# Seeds for the clip decoder: the game's own sounds and the tests' audio fixtures.
cp "$root"/assets/audio/*.ogg "$root"/tests/sdl/fixtures/audio/* "$work/clip/"
# Seeds for the record loader: the record of a fresh game and of one word played.
seed="$(mktemp -d)"
trap 'rm -rf "$seed"' EXIT
printf 'load Main\nframes 2\npref LANG 1\npref TUTO 1\nload Main\nframes 2\nsolve\nwait 1\n' \
    > "$seed/play.script"
ASAN_OPTIONS=detect_leaks=0 "$build/app/tilemoor" --headless --script "$seed/play.script" \
    --data-dir "$seed/data" > /dev/null
cp "$seed/data/prefs.sqlite3" "$work/record/played.sqlite3"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
for target in script settings record raster svg clip; do
    echo "fuzz_$target: $seconds s (0: seeds replayed)"
    if [ "$seconds" -eq 0 ]; then budget=(-runs=0); else budget=(-max_total_time="$seconds" -seed="${FUZZ_SEED:-1}"); fi
    "$build/fuzz/fuzz_$target" "${budget[@]}" -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 "$work/$target" 2>&1 | tail -n 12
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz_$target found a crash (see $build)"; exit 1; }
done
