#!/usr/bin/env bash
# Installs what Vesk needs to build and test on Debian 12 (only what is missing).
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache git
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils x11-apps netpbm python3
    jalv jackd2 libjack-jackd2-dev
    clang libclang-rt-14-dev valgrind
    ardour dpkg-dev file
    lintian appstream desktop-file-utils fakeroot xz-utils
    lsp-plugins-lv2
    lv2-dev liblilv-dev lilv-utils lv2file ecasound xdotool
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The arm64 cross build and its tests under emulation (the test suite runs them).
bash "$(dirname "$0")/setup-arm64.sh"
