#!/usr/bin/env bash
# Makes the Debian packages from a build folder whose package targets are built:
#   OUT_DIR/vesk_<version>_<arch>.deb          CPack, from the install rules (cmake/Install.cmake)
#   OUT_DIR/vesk-dbgsym_<version>_<arch>.deb   the symbols stripped from its binaries
# Reproducible: the same commit gives the same bytes in any build folder, at any time. Every
# date in the packages is SOURCE_DATE_EPOCH: the time of the last commit when not set (in a
# tree without git, the newest changelog entry's date). The files are owned by root, with
# the permissions the install rules give, in a fixed order.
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

rm -f "$out"/vesk_*.deb "$out"/vesk-dbgsym_*.deb
(cd "$build_dir" && cpack -G DEB -B "$out" > "$out/cpack.log" 2>&1) || {
    cat "$out/cpack.log" >&2; echo "make-deb.sh: cpack failed" >&2; exit 1; }
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/vesk_*.deb)

# The symbols package, as Debian's debhelper names and describes one: the .debug files by
# build ID under /usr/lib/debug, for the binaries of exactly this package version.
symbols="$build_dir/debug-symbols"
[ -d "$symbols/usr/lib/debug/.build-id" ] || {
    echo "make-deb.sh: cpack stripped nothing: no symbols in $symbols" >&2; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
arch=$(field Architecture)
stage="$out/dbgsym-stage"
rm -rf "$stage"
mkdir -p "$stage/DEBIAN" "$stage/usr/share/doc"
cp -a "$symbols/usr/lib" "$stage/usr/"
ln -s vesk "$stage/usr/share/doc/vesk-dbgsym"
build_ids=$(cd "$stage/usr/lib/debug/.build-id" && find . -name '*.debug' | sed 's|^\./||; s|/||; s|\.debug$||' | sort | tr '\n' ' ')
cat > "$stage/DEBIAN/control" <<EOF
Package: vesk-dbgsym
Source: vesk
Version: $version
Auto-Built-Package: debug-symbols
Architecture: $arch
Maintainer: $(field Maintainer)
Installed-Size: $(du -k -s --apparent-size "$stage/usr" | cut -f1)
Depends: vesk (= $version)
Section: debug
Priority: optional
Description: debug symbols for vesk
Build-Ids: ${build_ids% }
EOF
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$stage" "$out/vesk-dbgsym_${version}_${arch}.deb" > /dev/null
rm -rf "$stage" "$out/cpack.log"
