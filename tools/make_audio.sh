#!/usr/bin/env bash
# Synthesises the game's sound effects and music loop with sox into assets/audio/ as small OGG
# files. The outputs are committed; run this again only to change the sounds.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/assets/audio"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Tap: a short soft wooden click, two partials with a fast decay.
sox -n -r 44100 -c 1 "$tmp/tap.wav" synth 0.09 sine 880 sine 1320 remix 1,2 \
    fade q 0.002 0.09 0.07 gain -8
sox "$tmp/tap.wav" -C 3 "$out/tap.ogg"

# Music: a calm 8-bar loop in C major, plucked chord arpeggios over a soft pad.
notes=(C4 E4 G4 E4 A3 C4 E4 C4 F3 A3 C4 A3 G3 B3 D4 B3)
parts=()
for i in "${!notes[@]}"; do
    sox -n -r 44100 -c 1 "$tmp/n$i.wav" synth 0.5 pluck "${notes[$i]}" fade q 0.005 0.5 0.3 gain -14
    parts+=("$tmp/n$i.wav")
done
sox "${parts[@]}" "$tmp/melody.wav"
sox -n -r 44100 -c 1 "$tmp/pad.wav" synth 8 sine C3 sine G3 remix 1,2 tremolo 0.25 40 \
    fade q 0.5 8 0.5 gain -26
sox -m "$tmp/melody.wav" "$tmp/pad.wav" "$tmp/music.wav" norm -6
sox "$tmp/music.wav" -C 2 "$out/music.ogg"
echo "wrote $out/tap.ogg $out/music.ogg"
