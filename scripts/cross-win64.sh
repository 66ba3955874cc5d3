#!/usr/bin/env bash
# Builds Vesk for Windows x64 on this amd64 machine with MinGW-w64, into build/win64/.
#
#   bash scripts/cross-win64.sh [--no-setup] [TARGET...]
#
# installs what is missing (scripts/setup.sh --package and scripts/setup-win64.sh), builds in
# the amd64 build (build/) the factory presets a cross build takes from it
# (cmake/HostArtefacts.cmake says why), builds the libraries Debian has no MinGW build of from
# Debian's own source packages into build/win64-deps/ (once), configures build/win64 with the
# MinGW toolchain and builds the given Windows targets there. The installer and the zip:
# bash scripts/package.sh --arch win64, which calls this. The tests call it with --no-setup
# (tests/windows).
#
# JUCE comes from the amd64 juce-modules-source: the module sources are the same for every
# target, and its juceaide (which writes the plug-in's generated sources) runs here.
set -euo pipefail
cd "$(dirname "$0")/.."
host_dir=${VESK_BUILD_DIR:-build}
case $host_dir in /*) ;; *) host_dir=$PWD/$host_dir ;; esac
win_dir=$host_dir/win64
deps=$host_dir/win64-deps
toolchain=$PWD/cmake/toolchains/x86_64-w64-mingw32.cmake

setup=1
if [ "${1:-}" = --no-setup ]; then
    setup=0
    shift
fi
if [ $setup -eq 1 ]; then
    bash scripts/setup.sh --package
    bash scripts/setup-win64.sh
fi
command -v x86_64-w64-mingw32-g++-posix > /dev/null || {
    echo "cross-win64.sh: the MinGW-w64 compiler is missing (bash scripts/setup-win64.sh installs it)" >&2; exit 1; }

# The host build's presets, up to date with this commit (its tests are configured by
# scripts/build.sh, which the packaging tier does not need).
if [ ! -f "$host_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$host_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
fi
# Held under a lock: the arm64 cross build, run beside this one by the tests, builds there too.
flock "$host_dir/.host-build.lock" cmake --build "$host_dir" -j"$(nproc)" --target vesk_presets

# The libraries Debian has no MinGW build of, built once, statically, into $deps/prefix:
# GoogleTest (for the Windows test programs) from the googletest package's sources, FreeType
# and libebur128 (loudness, for vesk-render) from Debian's source packages; the nlohmann JSON
# headers (header-only) are copied in, so that nothing of /usr/include reaches the MinGW build.
build_dep() {   # NAME SOURCE_DIR [CMAKE_ARGS...]
    local name=$1 source=$2
    shift 2
    [ -f "$deps/$name.done" ] && return
    echo "Building $name for Windows from $source"
    rm -rf "$deps/build-$name"
    cmake -S "$source" -B "$deps/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/prefix" -DBUILD_SHARED_LIBS=OFF \
        "${launcher[@]}" "$@" > /dev/null
    # ccache serves a fresh clone what another built (paths taken relative to the tree).
    CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 cmake --build "$deps/build-$name" -j"$(nproc)" > /dev/null
    cmake --install "$deps/build-$name" > /dev/null
    touch "$deps/$name.done"
}
mkdir -p "$deps/prefix"
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
build_dep googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
# Debian's source package NAME, unpacked into $deps/src/NAME with Debian's patches applied; when
# the archive mirror serves only the upstream tarball, that is unpacked as it is.
debian_source() {
    local name=$1 orig
    [ -d "$deps/src/$name" ] && return
    mkdir -p "$deps/src/$name.download"
    (cd "$deps/src/$name.download" && apt-get source -qq --download-only "$name" > /dev/null 2>&1) || true
    if ls "$deps/src/$name.download"/*.debian.tar.* > /dev/null 2>&1; then
        dpkg-source -x --no-check "$deps/src/$name.download"/*.dsc "$deps/src/$name" > /dev/null
    else
        orig=$(ls "$deps/src/$name.download"/*.orig.tar.* 2> /dev/null | grep -v '\.asc$' | head -1)
        [ -n "$orig" ] || { echo "cross-win64.sh: cannot fetch Debian's $name source package (deb-src: bash scripts/setup-win64.sh adds it)" >&2; exit 1; }
        mkdir -p "$deps/src/$name"
        tar -xf "$orig" -C "$deps/src/$name" --strip-components=1
    fi
}
# FreeType: the faceplate reads its fonts' character maps with it (widgets/Fonts.cpp); the MinGW
# zlib (also JUCE's), none of its other optional libraries.
if [ ! -f "$deps/freetype.done" ]; then
    debian_source freetype
    build_dep freetype "$deps/src/freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
fi
if [ ! -f "$deps/libebur128.done" ]; then
    debian_source libebur128
    build_dep libebur128 "$deps/src/libebur128" -DENABLE_INTERNAL_QUEUE_H=ON
fi
if [ ! -f "$deps/nlohmann.done" ]; then
    mkdir -p "$deps/prefix/include" "$deps/prefix/share/cmake" "$deps/prefix/share/pkgconfig"
    cp -r /usr/include/nlohmann "$deps/prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$deps/prefix/share/cmake/"
    sed "s|-I/usr/include|-I$deps/prefix/include|" /usr/share/pkgconfig/nlohmann_json.pc > "$deps/prefix/share/pkgconfig/nlohmann_json.pc"
    touch "$deps/nlohmann.done"
fi

juce_dir=$(ls -d /usr/lib/"$(dpkg-architecture -qDEB_BUILD_MULTIARCH)"/cmake/JUCE-* 2> /dev/null | sort -V | tail -1)
[ -n "$juce_dir" ] || { echo "cross-win64.sh: JUCE's CMake package is missing (juce-modules-source)" >&2; exit 1; }
# The Windows test programs (tests/windows/programs) are built here and run under Wine by the
# host build's tests; the Linux test areas are not configured. Test programs list their tests
# when they run, not after linking.
PKG_CONFIG_LIBDIR="$deps/prefix/lib/pkgconfig:$deps/prefix/share/pkgconfig" \
cmake -S . -B "$win_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DVESK_WIN64_DEPS="$deps/prefix" \
    -DCMAKE_PREFIX_PATH="$deps/prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DJUCE_DIR="$juce_dir" \
    -DVESK_HOST_BUILD_DIR="$host_dir" \
    -DBUILD_TESTING=OFF -DVESK_BUILD_BENCHMARKS=OFF -DVESK_WINDOWS_TEST_PROGRAMS=ON \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST > /dev/null
if [ $# -gt 0 ]; then
    cmake --build "$win_dir" -j"$(nproc)" --target "$@"
fi
