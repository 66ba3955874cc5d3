#!/usr/bin/env bash
# The real-DAW suite's first step: build the Debian package from the build folder's install
# rules (with scripts/package.sh's packaging/make-deb.sh) and unpack it into a fresh root,
# where the suite points Ardour. usage: package-and-unpack.sh BUILD_DIR WORK_DIR
set -euo pipefail
build_dir=$(realpath "$1")
work=$2
rm -rf "$work/package" "$work/root"
mkdir -p "$work/package" "$work/root"
work=$(realpath "$work")
SECONDS=0
bash "$(dirname "$0")/../../packaging/make-deb.sh" "$build_dir" "$work/package" ||
    { echo "FAIL: the package could not be built"; exit 1; }
deb=$(ls "$work"/package/vesk_*.deb)
dpkg-deb -x "$deb" "$work/root"
echo "Built and unpacked $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) in ${SECONDS} s"
dpkg-deb -f "$deb" Package Version Architecture Depends | sed 's/^/  /'

fail=0
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vesk ] || { echo "FAIL: the package is not named vesk"; fail=1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
# Debian 13 and later name their release in the package's version (cmake/Install.cmake).
release=$(. /etc/os-release 2> /dev/null && echo "${VERSION_ID:-}")
case $release in ''|1[0-2]|[0-9]) ;; *) version=$version+deb$release ;; esac
[ "$(field Version)" = "$version" ] || { echo "FAIL: version $(field Version), the project's is $version"; fail=1; }
# dpkg-shlibdeps computed the dependencies: libc6 and the libraries the binaries link.
field Depends | grep -q 'libc6 (>=' || { echo "FAIL: Depends lacks the computed libc6 dependency"; fail=1; }
for path in "usr/lib/vst3/Vesk.vst3/Contents/$(uname -m)-linux/Vesk.so" usr/lib/lv2/Vesk.lv2/Vesk.so \
            usr/lib/lv2/Vesk.lv2/manifest.ttl usr/lib/lv2/Vesk-presets.lv2/manifest.ttl usr/lib/clap/Vesk.clap \
            usr/bin/vesk usr/bin/vesk-render \
            usr/share/applications/vesk.desktop usr/share/icons/hicolor/scalable/apps/vesk.svg \
            usr/share/man/man1/vesk-render.1.gz usr/share/man/man1/vesk.1.gz usr/share/doc/vesk/copyright \
            usr/share/doc/vesk/changelog.gz usr/share/metainfo/audio.corvale.vesk.metainfo.xml; do
    [ -e "$work/root/$path" ] || { echo "FAIL: the package lacks /$path"; fail=1; }
done
# Every factory preset the build made, as a VST3 preset file where VST3 hosts look for
# Vesk's presets and as a file of the LV2 preset bundle (the suite loads those in Ardour).
contents=$(dpkg-deb -c "$deb")
presets=0
while IFS=$'\t' read -r name _; do
    presets=$((presets + 1))
    grep -qF -- "./usr/share/vst3/presets/Corvale/Vesk/$name.vstpreset" <<< "$contents" ||
        { echo "FAIL: the package lacks the VST3 preset \"$name\""; fail=1; }
done < <(tail -n +2 "$build_dir/presets/values.tsv" | cut -f1 | uniq)
vst3_presets=$(grep -c '\./usr/share/vst3/presets/Corvale/Vesk/.*\.vstpreset$' <<< "$contents" || true)
lv2_presets=$(grep -c '\./usr/lib/lv2/Vesk-presets\.lv2/.*\.ttl$' <<< "$contents" || true)
echo "  factory presets: $presets made, $vst3_presets .vstpreset files and $lv2_presets LV2 preset files (with the manifest) in the package"
[ "$presets" -gt 0 ] && [ "$vst3_presets" -eq "$presets" ] && [ "$lv2_presets" -eq $((presets + 1)) ] ||
    { echo "FAIL: the package's preset files do not match the $presets presets made"; fail=1; }
# Nothing outside /usr.
outside=$(cd "$work/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || { echo "FAIL: the package installs outside /usr: $outside"; fail=1; }
# The installed renderer runs.
"$work/root/usr/bin/vesk-render" --list > /dev/null || { echo "FAIL: the installed vesk-render does not run"; fail=1; }
exit $fail
