#!/usr/bin/env bash
# The arm64 Debian package, made from the cross build as scripts/package.sh --arch arm64
# makes it, checked as the amd64 one is: lintian, hardening-check on every binary, the
# AppStream metainfo and the menu entry (tests/package/lint.sh).
#   usage: package-lint.sh ARM64_BUILD_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
eval "$(dpkg-architecture -a arm64 -s 2> /dev/null)"   # dpkg's tools package for arm64
bash "$here/../../packaging/make-deb.sh" "$build_dir" "$work/package"
echo "Built $(basename "$(ls "$work"/package/vesk_*.deb)")"
bash "$here/../package/lint.sh" "$work/package" "$work/lint"
