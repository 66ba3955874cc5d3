#!/usr/bin/env bash
# Measures the manual's figures again from the engine and draws them: vesk-figures writes the
# data into docs/figures/data, docs/figures/plot.py (Debian's python3-matplotlib) draws the
# PNGs into docs/figures. Run it after a change to the sound, look at the pictures and the
# manual's text beside them, and commit both.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VESK_BUILD_DIR:-build}
source scripts/install-missing.sh
install_missing python3-matplotlib
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build_dir" -j"$(nproc)" --target vesk-figures
rm -rf docs/figures/data
"$build_dir/tools/figures/vesk-figures" docs/figures/data
/usr/bin/python3 docs/figures/plot.py docs/figures/data docs/figures
