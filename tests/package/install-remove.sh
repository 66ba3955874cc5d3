#!/usr/bin/env bash
# Installs the packages with dpkg into a throw-away root (its own dpkg database, nothing of
# the machine touched), checks that dpkg placed every file the package holds, then purges
# them and checks that nothing is left behind but dpkg's own empty database.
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
dbgsym=$(ls "$packages"/vesk-dbgsym_*.deb)
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
# The root has no libc or libraries: the dependencies are the machine's to satisfy.
dpkg_in_root() { "${as_root[@]}" dpkg --root="$root" --force-depends --force-not-root "$@"; }
fail=0

echo "== dpkg --root=… --install $(basename "$deb") $(basename "$dbgsym")"
dpkg_in_root --install "$deb" "$dbgsym" > "$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAIL: dpkg could not install the packages"; exit 1; }
for package in vesk vesk-dbgsym; do
    state=$(dpkg-query --admindir="$admin" -W -f='${Status}' "$package")
    echo "  $package: $state"
    [ "$state" = "install ok installed" ] || { echo "FAIL: $package is not installed"; fail=1; }
done
# Every file and link the packages hold is where dpkg says it put it.
expected=$( (dpkg-deb -c "$deb"; dpkg-deb -c "$dbgsym") | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort)
missing=0
while read -r path; do
    [ -e "$root$path" ] || [ -L "$root$path" ] || { echo "FAIL: /$path was not installed"; missing=$((missing + 1)); }
done <<< "$expected"
installed=$(find "$root" -path "$admin" -prune -o \( -type f -o -type l \) -print | wc -l)
echo "  $(wc -l <<< "$expected") files in the packages, $installed installed, $missing missing"
[ "$missing" -eq 0 ] && [ "$installed" -eq "$(wc -l <<< "$expected")" ] || fail=1

echo "== dpkg --root=… --purge vesk-dbgsym vesk"
dpkg_in_root --purge vesk-dbgsym vesk > "$work/remove.log" 2>&1 ||
    { cat "$work/remove.log"; echo "FAIL: dpkg could not remove the packages"; exit 1; }
for package in vesk vesk-dbgsym; do
    state=$(dpkg-query --admindir="$admin" -W -f='${Status}' "$package" 2>/dev/null || true)
    [ -z "$state" ] || [ "$state" = "unknown ok not-installed" ] ||
        { echo "FAIL: $package is still known to dpkg: $state"; fail=1; }
done
left=$(cd "$root" && find . -mindepth 1 -path ./var/lib/dpkg -prune -o -print | grep -v -x -e ./var -e ./var/lib || true)
if [ -n "$left" ]; then
    echo "FAIL: left behind after the purge:"; sed 's/^/  /' <<< "$left"; fail=1
else
    echo "  nothing left behind: the root holds only dpkg's database"
fi
leftover_info=$(ls "$admin/info" | grep -e '^vesk' || true)
[ -z "$leftover_info" ] || { echo "FAIL: dpkg still keeps $leftover_info"; fail=1; }
exit $fail
