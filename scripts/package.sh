#!/usr/bin/env bash
# Builds the Debian package of Vesk into dist/: vesk_<version>_<arch>.deb, made by CPack from
# the project's install rules (cmake/Install.cmake), installing into /usr, its Depends line
# computed from the binaries by dpkg-shlibdeps; and vesk-symbols_<version>_<arch>.tar.xz, the
# symbols stripped from its binaries (packaging/make-deb.sh). The same commit gives the same
# bytes. Install it with
#   sudo apt install ./dist/vesk_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VESK_BUILD_DIR:-build}

for tool in dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (bash scripts/setup.sh installs it)" >&2; exit 1; }
done
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    bash scripts/setup.sh
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
cmake --build "$build_dir" -j"$(nproc)" --target Vesk_VST3 Vesk_LV2 Vesk_Standalone vesk-render vesk_presets

dist="$PWD/dist"
bash packaging/make-deb.sh "$build_dir" "$dist"
deb=$(ls -t dist/vesk_*.deb | head -1)
echo "Built $deb and $(ls -t dist/vesk-symbols_*.tar.xz | head -1)"
dpkg-deb -f "$deb" Package Version Architecture Depends Installed-Size | sed 's/^/  /'
