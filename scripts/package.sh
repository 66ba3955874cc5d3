#!/usr/bin/env bash
# Builds the Debian package of Vesk into dist/: vesk_<version>_<arch>.deb, made by CPack from
# the project's install rules (cmake/Install.cmake), installing into /usr, its Depends line
# computed from the binaries by dpkg-shlibdeps; and vesk-symbols_<version>_<arch>.tar.xz, the
# symbols stripped from its binaries (packaging/make-deb.sh). The same commit gives the same
# bytes. Install it with
#   sudo apt install ./dist/vesk_*.deb
# `--arch arm64` cross-builds the arm64 package on an amd64 machine; `--arch win64` the Windows
# installer and zip instead of a Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VESK_BUILD_DIR:-build}
# --arch win64: the Windows installer and zip, dist/vesk-<version>-win64-setup.exe and
# dist/vesk-<version>-win64.zip, cross-built with MinGW-w64 in build/win64 (scripts/cross-win64.sh).
if [ "${1:-}" = --arch ] && [ "${2:-}" = win64 ]; then
    bash scripts/cross-win64.sh Vesk_VST3 Vesk_CLAP Vesk_Standalone vesk-render vesk_presets
    bash packaging/windows/make-release.sh "$build_dir/win64" dist
    exit 0
fi
# --arch arm64: the same package for 64-bit ARM, cross-built in build/arm64 (scripts/cross-arm64.sh).
if [ "${1:-}" = --arch ] && [ "${2:-}" != "$(dpkg --print-architecture)" ]; then
    [ "${2:-}" = arm64 ] || { echo "package.sh: --arch takes arm64, win64 (or this machine's architecture)" >&2; exit 1; }
    bash scripts/cross-arm64.sh
    build_dir=$build_dir/arm64
    eval "$(dpkg-architecture -a arm64 -s 2> /dev/null)"   # dpkg's tools package for arm64
fi

bash scripts/setup.sh --package
for tool in dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (bash scripts/setup.sh --package installs it)" >&2; exit 1; }
done
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
cmake --build "$build_dir" -j"$(nproc)" --target Vesk_VST3 Vesk_LV2 Vesk_CLAP Vesk_Standalone vesk-render vesk_presets

dist="$PWD/dist"
bash packaging/make-deb.sh "$build_dir" "$dist"
deb=$(ls -t dist/vesk_*.deb | head -1)
echo "Built $deb and $(ls -t dist/vesk-symbols_*.tar.xz | head -1)"
dpkg-deb -f "$deb" Package Version Architecture Depends Installed-Size | sed 's/^/  /'
