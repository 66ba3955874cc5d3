#!/usr/bin/env bash
# Builds Vesk for 64-bit ARM (arm64, aarch64) on this amd64 machine, into build/arm64/.
#
#   bash scripts/cross-arm64.sh [--no-setup] [TARGET...]
#
# installs what is missing (scripts/setup.sh, which runs scripts/setup-arm64.sh), builds in
# the amd64 build (build/) the files a cross build takes from it (the LV2 TTL and the factory
# presets: cmake/HostArtefacts.cmake says why), configures build/arm64 with the aarch64
# toolchain and builds the given arm64 targets there. The package: bash scripts/package.sh
# --arch arm64, which calls this. The test suite calls it with --no-setup (tests/arm64).
#
# JUCE comes from the amd64 juce-modules-source: the module sources are the same for every
# architecture, and its juceaide (which writes the plug-in's generated sources) runs here.
set -euo pipefail
cd "$(dirname "$0")/.."
host_dir=${VESK_BUILD_DIR:-build}
case $host_dir in /*) ;; *) host_dir=$PWD/$host_dir ;; esac
arm_dir=$host_dir/arm64

setup=1
if [ "${1:-}" = --no-setup ]; then
    setup=0
    shift
fi
[ $setup -eq 0 ] || bash scripts/setup.sh --release
command -v aarch64-linux-gnu-g++ > /dev/null || {
    echo "cross-arm64.sh: the arm64 cross compiler is missing (bash scripts/setup.sh --release installs it)" >&2; exit 1; }

# The host build's TTL and presets, up to date with this commit.
if [ ! -f "$host_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$host_dir" -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
# Held under a lock: the Windows cross build, run beside this one by the tests, builds there too.
flock "$host_dir/.host-build.lock" cmake --build "$host_dir" -j"$(nproc)" --target Vesk_LV2 vesk_presets

juce_dir=$(ls -d /usr/lib/"$(dpkg-architecture -qDEB_BUILD_MULTIARCH)"/cmake/JUCE-* 2> /dev/null | sort -V | tail -1)
[ -n "$juce_dir" ] || { echo "cross-arm64.sh: JUCE's CMake package is missing (juce-modules-source)" >&2; exit 1; }
# Test programs list their tests when ctest runs them, not after linking (which would run
# each one under emulation at build time).
cmake -S . -B "$arm_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DJUCE_DIR="$juce_dir" \
    -DVESK_HOST_BUILD_DIR="$host_dir" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST > /dev/null
if [ $# -gt 0 ]; then
    cmake --build "$arm_dir" -j"$(nproc)" --target "$@"
fi
