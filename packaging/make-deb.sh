#!/usr/bin/env bash
# Makes the Debian package from a build folder whose package targets are built:
#   OUT_DIR/vesk_<version>_<arch>.deb                CPack, from the install rules (cmake/Install.cmake)
#   OUT_DIR/vesk-symbols_<version>_<arch>.tar.xz     the symbol tables stripped from its binaries,
#       as usr/lib/debug/.build-id/<2 hex>/<38 hex>.debug (cmake/PackagingStrip.cmake)
# The symbols are kept beside the package rather than in a vesk-dbgsym package: the release
# build has no DWARF, and Debian's tools expect a dbgsym package to carry debug information.
# Reproducible: the same commit gives the same bytes in any build folder, at any time. Every
# date in them is SOURCE_DATE_EPOCH: the time of the last commit when not set (in a tree
# without git, the newest changelog entry's date). The files are owned by root, with the
# permissions the install rules give, in a fixed order.
#   usage: make-deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
build_dir=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build_dir/CMakeCache.txt")

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null ||
                        dpkg-parsechangelog -l "$here/changelog" -STimestamp)
fi
export SOURCE_DATE_EPOCH
# Files the build writes take the usual permissions whatever the caller's umask, and tools
# that sort or format do it the same way everywhere.
umask 022
export LC_ALL=C.UTF-8 TZ=UTC

# CPack writes into a folder of its own: OUT_DIR may hold the packages of another
# architecture, which stay.
stage="$out/.make-deb.$$"
rm -rf "$stage" && mkdir "$stage"
trap 'rm -rf "$stage"' EXIT
# One writer at a time in the build folder: CPack brings it up to date first, and a cross
# build run beside it by the tests builds there too (scripts/cross-*.sh hold the same lock).
(cd "$build_dir" && flock .host-build.lock cpack -G DEB -B "$stage" > "$stage/cpack.log" 2>&1) || {
    cat "$stage/cpack.log" >&2; echo "make-deb.sh: cpack failed" >&2; exit 1; }
deb=$(ls "$stage"/vesk_*.deb)
# CPack gives a package ldconfig calls in postinst and postrm as soon as a shared object lies in
# a folder of /usr/lib: Vesk.clap in /usr/lib/clap, a plug-in that no program links and that is
# on no library path. Those calls (which Debian replaced by a trigger) go: the package is made
# again from the same tree without them, by dpkg-deb, which dates everything SOURCE_DATE_EPOCH.
# (The listing is read whole first: grep -q leaving early would end tar with SIGPIPE, which
# pipefail counts as a failure, and the calls would stay by timing.)
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
if grep -qE '^\./post(inst|rm)$' <<< "$control_files"; then
    dpkg-deb -R "$deb" "$stage/tree"
    for script in postinst postrm; do
        if [ -f "$stage/tree/DEBIAN/$script" ] &&
           grep -vqE '^(#!/bin/sh|set -e|if \[ "\$1" = "(configure|remove)" \]; then|[[:space:]]*ldconfig|fi|)$' "$stage/tree/DEBIAN/$script"; then
            echo "make-deb.sh: the package's $script does more than call ldconfig" >&2; exit 1
        fi
        rm -f "$stage/tree/DEBIAN/$script"
    done
    dpkg-deb --root-owner-group -Zgzip -b "$stage/tree" "$deb" > /dev/null
    rm -rf "$stage/tree"
fi

symbols="$build_dir/debug-symbols"
[ -d "$symbols/usr/lib/debug/.build-id" ] || {
    echo "make-deb.sh: cpack stripped nothing: no symbols in $symbols" >&2; exit 1; }
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
tar -C "$symbols" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --clamp-mtime --owner=0 --group=0 \
    --numeric-owner --mode=go-w --format=gnu -cf - usr |
    xz -6 -T1 > "$stage/vesk-symbols_${version}_${arch}.tar.xz"
mv -f "$deb" "$stage/vesk-symbols_${version}_${arch}.tar.xz" "$out/"
