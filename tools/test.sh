#!/usr/bin/env bash
# Sets up and builds the game (tools/setup.sh), then runs every test with CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TILEMOOR_BUILD:-$root/build}"
"$root/tools/setup.sh" "$@"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
