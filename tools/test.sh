#!/usr/bin/env bash
# Sets up and builds the game (tools/setup.sh), then runs every test with CTest, then the web
# build's tests (tools/web.sh test: every scenario on the node runner, and the page in headless
# Chromium). TILEMOOR_WEB=0 leaves the web build out (a second pass over another build folder).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TILEMOOR_BUILD:-$root/build}"
"$root/tools/setup.sh" "$@"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
if [ "${TILEMOOR_WEB:-1}" != 0 ]; then
    TILEMOOR_NATIVE="$build/app/tilemoor" TILEMOOR_WEB_JOBS="${TILEMOOR_WEB_JOBS:-$(nproc)}" \
        bash "$root/tools/web.sh" test
fi
