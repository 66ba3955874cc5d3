#!/usr/bin/env bash
# Vesk.clap for Windows (in the project's CLAP host, under Wine) against the Linux Vesk.clap:
# the same input, written once here, rendered by both with the same parameter events inside
# blocks of every length; the renders must agree within 1e-6 of full scale.
# usage: compare-clap.sh LINUX_CLAP_RENDER LINUX_VESK.clap WINDOWS_CLAP_RENDER.exe WINDOWS_VESK.clap WORK_DIR
set -euo pipefail
here=$(realpath "$(dirname "$0")")
linux_render=$(realpath "$1")
linux_clap=$(realpath "$2")
windows_render=$(realpath "$3")
windows_clap=$(realpath "$4")
work=$5
rm -rf "$work" && mkdir -p "$work"
work=$(realpath "$work")
"$linux_render" input "$work/input.raw"
"$linux_render" render "$linux_clap" "$work/input.raw" "$work/linux.raw"
"$here/run-wine.sh" "$windows_render" render "Z:$windows_clap" "Z:$work/input.raw" "Z:$work/windows.raw"
echo -n "Windows against Linux: "
"$linux_render" compare "$work/linux.raw" "$work/windows.raw" 1e-6
