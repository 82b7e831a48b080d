#!/usr/bin/env bash
# Sets up and builds the game (tools/setup.sh), then starts it in a window.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
exec "${TILEMOOR_BUILD:-$root/build}/app/tilemoor" "$@"
