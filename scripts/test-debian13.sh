#!/usr/bin/env bash
# The Debian 13 tier: this commit built, tested and packaged on Debian 13 (JUCE 8.0.6, GCC 14,
# Ardour 8) from a Debian 12 machine, in a Debian 13 root made with Debian's mmdebstrap:
#   - the root is kept in $VESK_DEBIAN13_ROOT (default /var/cache/vesk/debian13) and reused
#     while it is current: brought up to date with apt, made afresh when there is none, when
#     the last one was left broken, or when it is older than a week;
#   - the commit is cloned into it, and there the README's test command runs (bash
#     scripts/test.sh: the contributor's suite with the real DAW), then the package is built and
#     its checks run: lintian, appstream and desktop files, install and removal, a byte-for-byte
#     rebuild (ctest -R '^package\.').
# Needs root (CI runs as root; otherwise sudo). Usage: bash scripts/test-debian13.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
commit=$(git rev-parse HEAD)
root=${VESK_DEBIAN13_ROOT:-/var/cache/vesk/debian13}
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

stage() {
    local begin=$SECONDS
    echo "== debian13: $*"
    "$@"
    echo "== debian13: $* : $(( SECONDS - begin )) s"
}

source scripts/install-missing.sh
install_missing mmdebstrap

mounted=()
unmount_all() {
    local m
    for (( i=${#mounted[@]}-1; i>=0; i-- )); do
        m=${mounted[$i]}
        "${sudo_cmd[@]}" umount -l "$m" 2> /dev/null || true
    done
    mounted=()
}
trap unmount_all EXIT

# Mounts left (before anything is deleted) by a run that was stopped before it could undo them.
for m in $(awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/mounts | sort -r); do
    "${sudo_cmd[@]}" umount -l "$m" 2> /dev/null || true
done

# A root is current when it was made or brought up to date by this script, less than a week
# ago, and finished (the stamp is written last).
make_root() {
    "${sudo_cmd[@]}" rm -rf --one-file-system "$root"
    "${sudo_cmd[@]}" mkdir -p "$(dirname "$root")"
    "${sudo_cmd[@]}" mmdebstrap --variant=apt --include=git,ca-certificates,python3,sudo,procps \
        trixie "$root" > /dev/null
}
stamp=$root/.vesk-root-made
if [ ! -f "$stamp" ] || [ -n "$(find "$stamp" -mtime +6 2> /dev/null)" ]; then
    stage make_root
fi

for fs in proc sys dev; do
    case $fs in
        proc) "${sudo_cmd[@]}" mount -t proc proc "$root/proc" ;;
        *) "${sudo_cmd[@]}" mount --rbind "/$fs" "$root/$fs"; "${sudo_cmd[@]}" mount --make-rslave "$root/$fs" ;;
    esac
    mounted+=("$root/$fs")
done
"${sudo_cmd[@]}" cp /etc/resolv.conf "$root/etc/resolv.conf" 2> /dev/null || true

inside() { "${sudo_cmd[@]}" chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

"${sudo_cmd[@]}" rm -f "$stamp"   # written again once apt has brought the root up to date
stage inside bash -c 'apt-get -o DPkg::Lock::Timeout=900 update -qq && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -qq upgrade > /dev/null'
"${sudo_cmd[@]}" touch "$stamp"

# The commit, cloned as a newcomer would (its own compiler cache stays in the root, kept warm
# between runs).
work=/root/vesk-ci
inside rm -rf "$work"
"${sudo_cmd[@]}" git clone -q --no-hardlinks "$repo" "$root$work"
inside git -C "$work" checkout -q "$commit"
inside git config --global --add safe.directory "$work"

stage inside bash -c "cd $work && bash scripts/test.sh"
stage inside bash -c "cd $work && source scripts/install-missing.sh && install_missing lintian appstream desktop-file-utils devscripts \
    && bash scripts/package.sh \
    && cmake -S . -B build > /dev/null \
    && ctest --test-dir build --output-on-failure -j\$(( \$(nproc) + 2 )) -R '^package\\.'"
echo "debian13: $commit built, tested and packaged on Debian 13"
