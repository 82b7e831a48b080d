#!/usr/bin/env bash
# Finishes an assembled web site (tools/web.sh calls it last, once every other file is in place):
# draws the icons of the manifest from assets/art/icon.svg with the game's own SVG reader
# (tm_render_svg, built for the host from tools/icons), adds the two pictures of the page's
# loading look from assets/art, then stamps the service worker with the site's version (a hash
# of every other file it serves) and the list of those files, which it keeps for offline play.
#   usage: tools/web-site.sh SITE [HOST_TOOLS_FOLDER]
# HOST_TOOLS_FOLDER is where tm_render_svg is built (default: build-web/host-tools).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
site="${1:?usage: tools/web-site.sh SITE [HOST_TOOLS_FOLDER]}"
tools="${2:-$root/build-web/host-tools}"
[ -f "$site/sw.js" ] || { echo "web-site: $site/sw.js missing; copy web/ into the site first" >&2; exit 1; }

# The icon tool, built with the host's compiler even when called from an emscripten shell.
env -u CC -u CXX -u CFLAGS -u CXXFLAGS -u LDFLAGS \
    cmake -S "$root/tools/icons" -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tools" >/dev/null
render="$tools/tm_render_svg"
icon="$root/assets/art/icon.svg"
# The full-bleed form sits on the top colour of the icon's own sky.
maskable_background=8f7cc4

mkdir -p "$site/icons"
for size in 32 192 512; do
    "$render" "$icon" "$size" "$site/icons/icon-$size.png"
done
"$render" "$icon" 512 "$site/icons/icon-maskable-512.png" 10 "$maskable_background"
"$render" "$icon" 180 "$site/icons/apple-touch-icon.png" 4 "$maskable_background"

# The loading look of the page shows the loading screen's own ring and star.
mkdir -p "$site/art"
cp "$root/assets/art/loading_ring.svg" "$root/assets/art/star.svg" "$site/art/"

# Every file the site serves but the worker itself and the host's own settings (which the
# worker asks the network for first). Names are plain relative paths; anything else is refused
# rather than written into the worker's source.
files=()
while IFS= read -r -d '' name; do
    name="${name#./}"
    case "$name" in sw.js | settings.toml) continue ;; esac
    if ! [[ "$name" =~ ^[A-Za-z0-9._/-]+$ ]]; then
        echo "web-site: refusing the file name '$name' in $site" >&2
        exit 1
    fi
    files+=("$name")
done < <(cd "$site" && find . -type f -print0 | LC_ALL=C sort -z)

version=$(cd "$site" && sha256sum -- "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf "'%s', " "${files[@]}")
list="[${list%, }]"

# The two marked lines of sw.js take the version and the list; the worker fails to stamp
# loudly if either mark is missing.
grep -q "^const BUILD = 'unstamped';" "$site/sw.js" && grep -q "^const SITE_FILES = \[\];" "$site/sw.js" ||
    { echo "web-site: $site/sw.js has no unstamped BUILD and SITE_FILES lines" >&2; exit 1; }
sed -i -e "s|^const BUILD = 'unstamped';.*|const BUILD = '$version';|" \
    -e "s|^const SITE_FILES = \[\];.*|const SITE_FILES = $list;|" "$site/sw.js"
echo "web-site: $site is version $version (${#files[@]} files kept offline)"
