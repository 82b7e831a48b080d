#!/usr/bin/env bash
# Builds the libraries of the web build from Debian's source packages, static, with emscripten,
# into one prefix: zlib, libpng, FreeType, HarfBuzz, libogg, libvorbis, SDL2, SDL2_ttf,
# SDL2_image (PNG only: the game draws its SVG art itself) and SQLite. Called by tools/web.sh, which keys the prefix by this file,
# the source package versions and the compiler's version, so a change to any of them builds anew.
#   usage: web-libs.sh <unpacked sources folder> <prefix> <jobs>
# Emscripten's own ports would download from the internet, so none is used; every library below
# finds the others in <prefix> only.
set -euo pipefail
src="$1"
prefix="$2"
jobs="$3"
work="$prefix.work"
rm -rf "$work"
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$work"

# No threads: the site must run from any static host, and wasm threads need cross-origin
# isolation headers.
export CFLAGS="-O2"
export CXXFLAGS="-O2"
export EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"

# dir <source package>: the unpacked tree of that source package.
dir() {
    local found
    found=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n 1)
    [ -n "$found" ] || { echo "web-libs: no unpacked source of $1 in $src" >&2; exit 1; }
    echo "$found"
}

# built <name>: whether that library is already in the prefix (a run cut short goes on from there).
built() {
    [ -f "$prefix/.built-$1" ] && return 0
    echo "== $1"
    return 1
}

# cmake_lib <name> <source tree> <cmake options...>: configure, build and install one library.
cmake_lib() {
    local name="$1" tree="$2"
    shift 2
    built "$name" && return 0
    emcmake cmake -S "$tree" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.configure.log" 2>&1 ||
        { tail -n 40 "$work/$name.configure.log" >&2; exit 1; }
    cmake --build "$work/$name" -j "$jobs" >"$work/$name.build.log" 2>&1 ||
        { tail -n 40 "$work/$name.build.log" >&2; exit 1; }
    cmake --install "$work/$name" >/dev/null
    touch "$prefix/.built-$name"
}

# zlib: its Debian tree has no win32/ folder, which its CMake build wants; its own configure works.
if ! built zlib; then
    cp -a "$(dir zlib)" "$work/zlib"
    (cd "$work/zlib" && emconfigure ./configure --static --prefix="$prefix" >configure.log 2>&1 &&
        emmake make -j "$jobs" libz.a >build.log 2>&1 && emmake make install >install.log 2>&1) ||
        { tail -n 40 "$work/zlib"/*.log >&2; exit 1; }
    touch "$prefix/.built-zlib"
fi
zlib=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")

# libpng ignores ZLIB_ROOT; it takes the library and the header folder.
cmake_lib libpng "$(dir libpng1.6)" "${zlib[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON
png=(-DPNG_LIBRARY="$prefix/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$prefix/include")

cmake_lib freetype "$(dir freetype)" "${zlib[@]}" "${png[@]}" -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON

cmake_lib harfbuzz "$(dir harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF \
    -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
# HarfBuzz's pkg-config file asks for -pthread even in a build without threads.
for pc in "$prefix"/lib/pkgconfig/harfbuzz*.pc; do
    [ -f "$pc" ] && sed -i 's/ *-pthread//g' "$pc"
done

# CMake's type-size check cannot read a wasm object; wasm32's sizes are given instead.
sizes=()
for pair in INT16:2 UINT16:2 U_INT16:2 INT32:4 UINT32:4 U_INT32:4 INT64:8 SHORT:2 INT:4 LONG:4 \
    LONG_LONG:8; do
    sizes+=("-D${pair%%:*}_SIZE=${pair##*:}" "-DHAVE_${pair%%:*}_SIZE=TRUE")
done
cmake_lib ogg "$(dir libogg)" -DINSTALL_DOCS=OFF "${sizes[@]}"
cmake_lib vorbis "$(dir libvorbis)" -DOGG_ROOT="$prefix"

cmake_lib sdl2 "$(dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF

sdl=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
cmake_lib sdl2_ttf "$(dir libsdl2-ttf)" "${sdl[@]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=ON -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
    -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
cmake_lib sdl2_image "$(dir libsdl2-image)" "${sdl[@]}" "${zlib[@]}" "${png[@]}" \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF

# SQLite: the amalgamation is made on the host (its generator needs tclsh), then compiled once.
if ! built sqlite; then
    cp -a "$(dir sqlite3)" "$work/sqlite"
    (cd "$work/sqlite" && ./configure >configure.log 2>&1 && make sqlite3.c >amalgamation.log 2>&1) ||
        { tail -n 40 "$work/sqlite"/*.log >&2; exit 1; }
    # A short write-ahead log: the page copies the record's files into IndexedDB after every
    # commit, so the log is folded into the database every 16 pages instead of every 1000.
    emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
        -DSQLITE_DEFAULT_WAL_AUTOCHECKPOINT=16 \
        -c "$work/sqlite/sqlite3.c" -o "$work/sqlite/sqlite3.o"
    emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite/sqlite3.o"
    cp "$work/sqlite/sqlite3.h" "$work/sqlite/sqlite3ext.h" "$prefix/include/"
    touch "$prefix/.built-sqlite"
fi

rm -rf "$work"
echo "== libraries ready in $prefix"
