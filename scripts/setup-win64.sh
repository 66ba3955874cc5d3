#!/usr/bin/env bash
# Installs what the Windows (x64) cross build of Vesk needs on a Debian 12 amd64 machine, only
# what is missing: the MinGW-w64 compilers (GCC 12 with posix threads) and the MinGW zlib, Wine
# to run the Windows programs in the tests, NSIS for the installer, and Debian's source packages
# of the libraries that have no MinGW build in Debian (libebur128), built by
# scripts/cross-win64.sh. JUCE stays the amd64 juce-modules-source: its module sources are the
# same for every target, and its juceaide runs on this machine.
set -euo pipefail

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
apt=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900)

packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-tools libz-mingw-w64-dev
    wine64 nsis
    googletest nlohmann-json3-dev
    xvfb xauth x11-utils netpbm python3 dpkg-dev
)

updated=0
# Source packages (apt-get source): Debian's own sources list, with deb-src beside deb.
sources=/etc/apt/sources.list.d/vesk-deb-src.sources
if [ ! -f "$sources" ] && ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "Adding Debian's source packages to apt's sources ($sources)"
    "${sudo_cmd[@]}" tee "$sources" > /dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    "${apt[@]}" update -qq
    updated=1
fi

source "$(dirname "$0")/install-missing.sh"
if [ $updated -eq 1 ]; then install_missing --updated "${packages[@]}"; else install_missing "${packages[@]}"; fi
