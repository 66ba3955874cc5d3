#!/usr/bin/env bash
# Installs what the arm64 (aarch64) cross build of Vesk needs on a Debian 12 amd64 machine,
# only what is missing: the arm64 architecture in dpkg, the cross compiler, qemu-user to run
# the arm64 tests, and the arm64 -dev packages the build links (multiarch, installed beside
# the amd64 ones). JUCE stays the amd64 juce-modules-source: its module sources are the same
# for every architecture, and its juceaide runs on this machine. libcurl4-openssl-dev:arm64
# is left out on purpose: it would remove juce-modules-source, and Vesk builds without curl.
set -euo pipefail

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

host_arch=$(dpkg --print-architecture)
if [ "$host_arch" = arm64 ]; then
    echo "setup-arm64.sh: this machine is arm64 already; build natively (bash scripts/setup.sh)" >&2
    exit 0
fi

packages=(
    crossbuild-essential-arm64 qemu-user
    libasound2-dev:arm64 libfreetype-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64
    libx11-dev:arm64 libxrandr-dev:arm64 libxinerama-dev:arm64 libxcursor-dev:arm64 libxext-dev:arm64
    libflac-dev:arm64 libvorbis-dev:arm64 libogg-dev:arm64
    libjack-jackd2-dev:arm64 lv2-dev:arm64 libebur128-dev:arm64
    libgtest-dev:arm64 libbenchmark-dev:arm64
)

updated=0
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "Adding the arm64 architecture to dpkg"
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
    updated=1
fi

source "$(dirname "$0")/install-missing.sh"
if [ $updated -eq 1 ]; then install_missing --updated "${packages[@]}"; else install_missing "${packages[@]}"; fi
