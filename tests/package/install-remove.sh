#!/usr/bin/env bash
# Installs the package with dpkg into a throw-away root (its own dpkg database, nothing of
# the machine touched), checks that dpkg placed every file the package holds, then purges
# it and checks that nothing is left behind but dpkg's own empty database.
# As root (CI) dpkg runs as it is; otherwise under fakeroot.
#   usage: install-remove.sh PACKAGE_DIR WORK_DIR
set -euo pipefail
packages=$(realpath "$1")
work=$2
rm -rf "$work" && mkdir -p "$work"
root=$(realpath "$work")/root
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
deb=$(ls "$packages"/vesk_*.deb)
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
# The root has no libc or libraries: the dependencies are the machine's to satisfy.
dpkg_in_root() { "${as_root[@]}" dpkg --root="$root" --force-depends --force-not-root "$@"; }
fail=0

echo "== dpkg --root=… --install $(basename "$deb")"
dpkg_in_root --install "$deb" > "$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAIL: dpkg could not install the package"; exit 1; }
state=$(dpkg-query --admindir="$admin" -W -f='${Status}' vesk)
echo "  vesk: $state"
[ "$state" = "install ok installed" ] || { echo "FAIL: vesk is not installed"; fail=1; }
# Every file and link the package holds is where dpkg put it.
expected=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort)
missing=0
while read -r path; do
    [ -e "$root$path" ] || [ -L "$root$path" ] || { echo "FAIL: $path was not installed"; missing=$((missing + 1)); }
done <<< "$expected"
installed=$(find "$root" -path "$admin" -prune -o \( -type f -o -type l \) -print | wc -l)
echo "  $(wc -l <<< "$expected") files in the package, $installed installed, $missing missing"
[ "$missing" -eq 0 ] && [ "$installed" -eq "$(wc -l <<< "$expected")" ] || fail=1

echo "== dpkg --root=… --purge vesk"
dpkg_in_root --purge vesk > "$work/remove.log" 2>&1 ||
    { cat "$work/remove.log"; echo "FAIL: dpkg could not remove the package"; exit 1; }
state=$(dpkg-query --admindir="$admin" -W -f='${Status}' vesk 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = "unknown ok not-installed" ] ||
    { echo "FAIL: vesk is still known to dpkg: $state"; fail=1; }
left=$(cd "$root" && find . -mindepth 1 -path ./var/lib/dpkg -prune -o -print | grep -v -x -e ./var -e ./var/lib || true)
if [ -n "$left" ]; then
    echo "FAIL: left behind after the purge:"; sed 's/^/  /' <<< "$left"; fail=1
else
    echo "  nothing left behind: the root holds only dpkg's database"
fi
leftover_info=$(ls "$admin/info" | grep -e '^vesk' || true)
[ -z "$leftover_info" ] || { echo "FAIL: dpkg still keeps $leftover_info"; fail=1; }
exit $fail
