#!/usr/bin/env bash
# Renders the screenshots of docs/screenshots/ headless from tools/screenshots*.script, with the
# game built in build/ (or $TILEMOOR_BUILD).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
for script in tools/screenshots*.script; do
    "${TILEMOOR_BUILD:-$root/build}/app/tilemoor" --headless --seed 3 --script "$script"
done
echo "wrote docs/screenshots/*.png"
