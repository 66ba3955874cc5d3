#!/usr/bin/env bash
# The package as a distribution checks it: lintian (Debian 12's), hardening-check on every
# binary, appstreamcli on the AppStream metainfo and desktop-file-validate on the menu entry,
# as they are in the package. Fails on any error or warning; informational tags are shown.
#   usage: lint.sh PACKAGE_DIR WORK_DIR
set -uo pipefail
packages=$(realpath "$1")
work=$2
rm -rf "$work" && mkdir -p "$work"
fail=0
root_flag=()
[ "$(id -u)" -eq 0 ] && root_flag=(--allow-root)    # CI runs the suite as root

for deb in "$packages"/vesk_*.deb; do
    [ -e "$deb" ] || { echo "FAIL: no package in $packages"; exit 1; }
    echo "== lintian $(basename "$deb")"
    lintian "${root_flag[@]}" --display-info --fail-on error,warning "$deb" > "$work/lintian.out" 2>&1
    status=$?
    sed 's/^/  /' "$work/lintian.out"
    errors=$(grep -c '^E: ' "$work/lintian.out")
    warnings=$(grep -c '^W: ' "$work/lintian.out")
    infos=$(grep -c '^I: ' "$work/lintian.out")
    echo "  lintian: $errors errors, $warnings warnings, $infos informational tags"
    if [ "$status" -ne 0 ] || [ "$errors" -ne 0 ] || [ "$warnings" -ne 0 ]; then
        echo "FAIL: lintian on $(basename "$deb") (exit status $status)"; fail=1
    fi
done

deb=$(ls "$packages"/vesk_*.deb)
dpkg-deb -x "$deb" "$work/root"
echo "== hardening-check"
# Stack protector, fortified libc calls, full RELRO with immediate binding; PIE for the
# executables (the plug-ins are shared objects, position-independent by nature): what
# dpkg-buildflags gives on Debian 12. Its hardening-check also looks for Intel CET's property,
# which no Debian 12 binary can carry (glibc's start files lack it, and the linker keeps the
# property only when every object has it) and Debian 12's flags do not ask for: left out.
# Debian 13's flags ask for CET (cmake/Hardening.cmake gives them), and its hardening-check
# also looks for branch protection, CET's property on x86-64: Debian 13's glibc start files
# (Scrt1.o, crti.o, crtn.o) do not carry it either, so no binary linked there can. Left out
# too; its stack clash protection is checked.
cf_flag=(--nocfprotection)
release=$(. /etc/os-release 2> /dev/null && echo "${VERSION_ID:-}")
case $release in ''|1[0-2]|[0-9]) ;; *) cf_flag+=(--nobranchprotection) ;; esac
while IFS= read -r binary; do
    if hardening-check "${cf_flag[@]}" "$binary" > "$work/hardening.out" 2>&1; then
        echo "  ${binary#"$work/root"}: every protection"
    else
        sed 's/^/  /' "$work/hardening.out"; echo "FAIL: hardening-check ${binary#"$work/root"}"; fail=1
    fi
done < <(find "$work/root" -type f -exec sh -c 'head -c4 "$1" | grep -q "^.ELF"' sh {} \; -print | sort)
echo "== appstreamcli validate --no-net"
metainfo=("$work"/root/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "${metainfo[@]}" 2>&1 | sed 's/^/  /'
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "FAIL: appstreamcli"; fail=1; }
echo "== desktop-file-validate"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop > "$work/desktop.out" 2>&1
status=$?
sed 's/^/  /' "$work/desktop.out"
if [ "$status" -ne 0 ] || [ -s "$work/desktop.out" ]; then echo "FAIL: desktop-file-validate"; fail=1
else echo "  no error, no warning"; fi
exit $fail
