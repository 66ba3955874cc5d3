#!/usr/bin/env bash
# Installs what Vesk needs on Debian 12 or 13, only what is missing, in three tiers:
#   bash scripts/setup.sh             building the plug-ins and vesk-render (scripts/run.sh)
#   bash scripts/setup.sh --package   also the Debian packaging tools (scripts/package.sh)
#   bash scripts/setup.sh --test      also what the contributor's test suite uses (scripts/test.sh)
#   bash scripts/setup.sh --release   also the release checks: package tools, sanitizers and
#                                     fuzzing, the arm64 and Windows cross builds and their emulators
set -euo pipefail
here=$(dirname "$0")
tier=${1:-build}
case $tier in build|--package|--test|--release) ;; *) echo "setup.sh: [--package|--test|--release]" >&2; exit 1 ;; esac

# The release decides a few names: Debian 12 has JUCE 7.0.5 and clang 14, Debian 13 JUCE
# 8.0.6 and clang 19.
release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")
# Debian 13 moved JACK's command-line tools (jack_lsp, jack_wait) out of jackd2.
case $release in
    13) clang_runtime=libclang-rt-19-dev; jack_tools=jack-example-tools ;;
    *)  clang_runtime=libclang-rt-14-dev; jack_tools= ;;
esac

# The plug-ins (VST3, LV2, Standalone) and vesk-render.
packages=(
    build-essential cmake pkg-config ccache git
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev libjack-jackd2-dev lv2-dev
    libebur128-dev nlohmann-json3-dev
)
# The Debian package.
if [ "$tier" != build ]; then
    packages+=(dpkg-dev file fakeroot xz-utils)
fi
# The contributor's suite: test frameworks, a virtual screen and its tools, the real DAW and
# the LV2 and CLAP hosts, JACK for the Standalone, and what the real-DAW suite's package step runs.
if [ "$tier" = --test ] || [ "$tier" = --release ]; then
    packages+=(
        libgtest-dev libgmock-dev libbenchmark-dev python3 python3-jsonschema parallel
        xvfb xauth x11-utils x11-apps netpbm xdotool
        jalv jackd2 ${jack_tools} ardour
        liblilv-dev lilv-utils lv2file ecasound qtractor
    )
fi
# The release checks, the window manager Ardour's interface runs under, and the compressors
# the benchmarks time Vesk beside.
if [ "$tier" = --release ]; then
    packages+=(
        lintian appstream desktop-file-utils devscripts openbox wmctrl
        clang "$clang_runtime" valgrind
        lsp-plugins-lv2 python3-matplotlib
    )
fi

source "$here/install-missing.sh"
install_missing "${packages[@]}"

# Several builds share one compiler cache (release, sanitizers, fuzzing, cross builds): room
# for all of them, so that a warm rebuild of any one stays warm.
if command -v ccache > /dev/null; then
    ccache --max-size=20G > /dev/null
fi

if [ "$tier" = --release ]; then
    bash "$here/setup-arm64.sh"   # the arm64 cross build and its tests under emulation
    bash "$here/setup-win64.sh"   # the Windows cross build, its installer and its tests under Wine
fi
