#!/usr/bin/env bash
# The web build of Tilemoor.
#   tools/web.sh          installs what a fresh Debian 12 machine lacks, builds the libraries once
#                         into a cache folder outside the checkout, then the game into build-web/,
#                         and assembles the site in build-web/site/ and the node runner
#                         build-web/node/tilemoor
#   tools/web.sh serve    serves build-web/site/ at http://localhost:8080 (plain static files)
#   tools/web.sh test     builds, then runs every scenario of tests/scenarios/ on the node runner
#                         and the page's browser test (tests/web/browser_test.py)
#   tools/web.sh scenarios  builds, then runs the scenarios on the node runner only
#   tools/web.sh libs     only the libraries
# TILEMOOR_WEB_CACHE names the cache folder (default ~/.cache/tilemoor-web); TILEMOOR_WEB_JOBS
# the parallel jobs (default 6); TILEMOOR_NATIVE the desktop program whose screenshot the browser
# test compares with (default build/app/tilemoor).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-web"
cache="${TILEMOOR_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tilemoor-web}"
jobs="${TILEMOOR_WEB_JOBS:-6}"
command="${1:-build}"

# The Debian source packages of the libraries, by source package name.
sources=(zlib libpng1.6 freetype harfbuzz libogg libvorbis libsdl2 libsdl2-ttf libsdl2-image
    sqlite3)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_packages: the Debian packages of the web build and of the browser test, where missing.
install_packages() {
    local wanted=() missing=() pkg list
    for list in "$root/tools/debian-packages-web.txt" "$root/tools/web-packages.txt"; do
        [ -f "$list" ] && mapfile -t -O "${#wanted[@]}" wanted < <(grep -v -E '^\s*(#|$)' "$list")
    done
    for pkg in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends \
            -o DPkg::Lock::Timeout=600 "${missing[@]}"
    fi
}

# add_source_entries: a deb-src entry for every deb entry of the apt sources, once.
add_source_entries() {
    local list=/etc/apt/sources.list.d/tilemoor-deb-src.sources file
    [ -f "$list" ] && return 0
    {
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            sed -e 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$file"
            echo
        done
    } | as_root tee "$list.new" >/dev/null
    if [ -f /etc/apt/sources.list ]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            as_root tee /etc/apt/sources.list.d/tilemoor-deb-src.list >/dev/null || true
    fi
    as_root mv "$list.new" "$list"
    as_root apt-get update -qq
}

# fetch_one <package> <version>: that version downloaded (apt checks it against the signed index)
# and unpacked with Debian's patches in $cache/src, in place of any other version of the package;
# false, with nothing changed, when it cannot be downloaded.
fetch_one() {
    local package="$1" version="$2" download="$cache/src/.download"
    rm -rf "$download"
    mkdir -p "$download"
    if ! (cd "$download" && apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1); then
        rm -rf "$download"
        return 1
    fi
    rm -rf "$cache/src/${package}"_* "$cache/src/${package}"-[0-9]*
    mv "$download"/* "$cache/src/"
    rm -rf "$download"
    (cd "$cache/src" && dpkg-source --no-check -x "${package}_${version#*:}.dsc" >/dev/null)
}

# fetch_sources: every source package unpacked in $cache/src, at the newest version that can be
# downloaded. Where the newest cannot be (its pool unreachable: a security update, say), the one
# before it; a later run takes the newer one once it can be had.
fetch_sources() {
    mkdir -p "$cache/src"
    add_source_entries
    local package version
    for package in "${sources[@]}"; do
        for version in $(apt-cache showsrc "$package" | awk '/^Version:/ {print $2}' | sort -u -r -V); do
            [ -f "$cache/src/${package}_${version#*:}.dsc" ] && continue 2
            fetch_one "$package" "$version" && continue 2
            echo "web: the source of $package $version cannot be fetched; trying an older one" >&2
        done
        echo "web: no source of $package can be fetched" >&2
        exit 1
    done
}

# libraries: the prefix of the built libraries, made when no build with this key exists. The key
# covers the source package versions, the recipe and the compiler.
libraries() {
    fetch_sources
    local key
    key=$({
        (cd "$cache/src" && ls -1 ./*.dsc)
        cat "$root/tools/web-libs.sh"
        emcc --version | head -n 1
    } | sha256sum | cut -c1-16)
    prefix="$cache/libs-$key"
    if [ ! -f "$prefix/.complete" ]; then
        echo "Building the web libraries into $prefix (about 10 minutes, once)"
        bash "$root/tools/web-libs.sh" "$cache/src" "$prefix" "$jobs"
        touch "$prefix/.complete"
    fi
}

# game: the word list generator for the build machine, then the game's two web programs.
game() {
    cmake -S "$root" -B "$build/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTM_BUILD_TESTS=OFF \
        -DTM_BUILD_BENCH=OFF >"$build/host.configure.log" 2>&1 ||
        { cat "$build/host.configure.log" >&2; exit 1; }
    cmake --build "$build/host" -j "$jobs" --target tm_wordlist_gen
    emcmake cmake -S "$root" -B "$build/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTM_WEB_PREFIX="$prefix" -DTM_WORDLIST_GEN="$build/host/tools/wordlists/tm_wordlist_gen" \
        >"$build/game.configure.log" 2>&1 || { cat "$build/game.configure.log" >&2; exit 1; }
    cmake --build "$build/game" -j "$jobs" --target tilemoor tilemoor_node
}

# site: the page shell of web/ and the program's files, in build-web/site.
site() {
    rm -rf "$build/site.new"
    mkdir -p "$build/site.new"
    if [ -d "$root/web" ]; then cp -a "$root/web/." "$build/site.new/"; fi
    cp "$build/game/app/tilemoor.js" "$build/game/app/tilemoor.wasm" "$build/game/app/tilemoor.data" \
        "$build/site.new/"
    # The page's own finishing step last: the icons, and the service worker's version and list.
    bash "$root/tools/web-site.sh" "$build/site.new" "$build/host-tools"
    rm -rf "$build/site"
    mv "$build/site.new" "$build/site"
}

# node_runner: build-web/node/tilemoor, the headless program under node, with the game's assets.
node_runner() {
    mkdir -p "$build/node"
    cp "$build/game/node/tilemoor.js" "$build/game/node/tilemoor.wasm" "$build/node/"
    cat >"$build/node/tilemoor" <<EOF_RUNNER
#!/bin/sh
# The headless Tilemoor of the web build, under node: the same arguments as tilemoor --headless.
here="\$(cd "\$(dirname "\$0")" && pwd)"
TILEMOOR_ASSETS="\${TILEMOOR_ASSETS:-$root/assets}" exec node --no-experimental-fetch "\$here/tilemoor.js" "\$@"
EOF_RUNNER
    chmod +x "$build/node/tilemoor"
}

# build: everything, from the packages to the site and the node runner.
build_all() {
    install_packages
    libraries
    mkdir -p "$build"
    game
    site
    node_runner
    echo "web: the site is in $build/site; the node runner is $build/node/tilemoor"
}

export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# scenarios: every scenario of tests/scenarios/ on the node runner, as CTest runs them natively
# (a script with a .events file beside it also has its reports compared).
scenarios() {
    local out="$build/scenarios" script name failed=() passed=0
    rm -rf "$out"
    mkdir -p "$out"
    for script in "$root"/tests/scenarios/*.script; do
        name=$(basename "$script" .script)
        local ok=0
        if [ -f "${script%.script}.events" ]; then
            cmake -DTILEMOOR="$build/node/tilemoor" -DSCRIPT="$script" \
                -DEXPECTED="${script%.script}.events" -DOUT="$out/$name.jsonl" \
                -DLOG="$out/$name.log" -P "$root/tests/scenarios/run_with_events.cmake" \
                >"$out/$name.out" 2>&1 || ok=$?
        else
            "$build/node/tilemoor" --headless --script "$script" --log-out "$out/$name.log" \
                >"$out/$name.out" 2>&1 || ok=$?
        fi
        if [ "$ok" -eq 0 ]; then
            passed=$((passed + 1))
        else
            failed+=("$name")
            echo "web: scenario $name FAILED (exit $ok):" >&2
            tail -n 5 "$out/$name.out" >&2
        fi
    done
    echo "web scenarios on node: ${passed} passed, ${#failed[@]} failed"
    ((${#failed[@]} == 0))
}

case "$command" in
build)
    build_all
    ;;
scenarios)
    build_all
    scenarios
    ;;
test)
    build_all
    scenarios
    # The page in headless Chromium (Debian's python3, whatever python3 is first on the path).
    /usr/bin/python3 "$root/tests/web/browser_test.py" --site "$build/site" \
        --native "${TILEMOOR_NATIVE:-$root/build/app/tilemoor}"
    ;;
serve)
    [ -f "$build/site/index.html" ] || { echo "web: no site yet; run tools/web.sh first" >&2; exit 1; }
    echo "Serving $build/site at http://localhost:8080 (Ctrl+C stops)"
    exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$build/site"
    ;;
libs)
    install_packages
    libraries
    ;;
*)
    echo "usage: tools/web.sh [build|serve|test|scenarios|libs]" >&2
    exit 2
    ;;
esac
