#!/usr/bin/env bash
# Two builds of the package (and of the symbols kept beside it), byte for byte the same.
#
# The first packages are the suite's own (the build folder the suite built, packaged by the
# real-DAW suite's first step). The second build copies the source tree elsewhere, so that
# both the source tree and the build folder sit at other paths, configures a fresh build
# folder there, builds what goes into the package (the plug-ins, the Standalone, vesk-render
# and the factory presets; no tests or tools) and packages it, minutes later.
# Every compile runs again (CCACHE_RECACHE: ccache's keys leave the prefix maps out, so a
# cache hit could hand back the first build's objects and hide a path written into them); the
# compiler gets the same relative paths from ccache as in the first build. Then cmp.
#   usage: reproducible.sh SOURCE_DIR FIRST_PACKAGE_DIR WORK_DIR
set -euo pipefail
source_dir=$(realpath "$1")
first=$(realpath "$2")
work=$3
rm -rf "$work" && mkdir -p "$work"
work=$(realpath "$work")
tree="$work/elsewhere/vesk"
SECONDS=0

# The same commit (and the same uncommitted edits, in a working tree), at another place.
mkdir -p "$tree"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -C "$tree" -xf -
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}

echo "== second build in $tree/build"
cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DVESK_BUILD_BENCHMARKS=OFF > "$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
CCACHE_RECACHE=1 cmake --build "$tree/build" -j"$(nproc)" \
    --target Vesk_VST3 Vesk_LV2 Vesk_CLAP Vesk_Standalone vesk-render vesk_presets > "$work/build.log" 2>&1 ||
    { tail -50 "$work/build.log"; echo "FAIL: the second build failed"; exit 1; }
echo "  built in ${SECONDS} s"
bash "$source_dir/packaging/make-deb.sh" "$tree/build" "$work/second"
echo "  packaged after ${SECONDS} s (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"

fail=0
for deb in "$first"/vesk_*.deb "$first"/vesk-symbols_*.tar.xz; do
    name=$(basename "$deb")
    other="$work/second/$name"
    if [ ! -e "$other" ]; then echo "FAIL: the second build made no $name"; fail=1; continue; fi
    if cmp -s "$deb" "$other"; then
        echo "  $name: identical ($(stat -c %s "$deb") bytes, sha256 $(sha256sum < "$deb" | cut -c1-16)…)"
    else
        echo "FAIL: $name differs between the two builds"; fail=1
        # Where: the files inside, then their listing (names, modes, owners, times).
        for which in first second; do
            mkdir -p "$work/unpacked/$which/$name"
            file=$([ $which = first ] && echo "$deb" || echo "$other")
            case "$name" in
                *.deb) dpkg-deb -R "$file" "$work/unpacked/$which/$name"; dpkg-deb -c "$file" ;;
                *) tar -C "$work/unpacked/$which/$name" -xJf "$file"; tar -tvJf "$file" ;;
            esac > "$work/unpacked/$which/$name.list"
        done
        diff -rq "$work/unpacked/first/$name" "$work/unpacked/second/$name" | head -20 || true
        diff "$work/unpacked/first/$name.list" "$work/unpacked/second/$name.list" | head -20 || true
    fi
done
# Neither build's folders may be named inside a binary (both builds could otherwise agree
# by accident, had their paths the same length and the names stayed out of the package).
mkdir -p "$work/scan"
dpkg-deb -x "$work"/second/vesk_*.deb "$work/scan"
tar -C "$work/scan" -xJf "$work"/second/vesk-symbols_*.tar.xz
named=0
for path in "$source_dir" "$tree"; do
    if grep -rlaF "$path" "$work/scan" > "$work/named.txt"; then
        echo "FAIL: files name $path:"; sed 's/^/  /' "$work/named.txt"; named=1; fail=1
    fi
done
[ $named -eq 1 ] || echo "  no file in the packages names either source tree or build folder"
rm -rf "$tree/build" "$work/unpacked" "$work/scan"
exit $fail
