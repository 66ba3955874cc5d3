#!/usr/bin/env bash
# Installs Vesk built from this source tree, or removes it again.
#
#   bash scripts/install.sh                    for you alone: ~/.vst3, ~/.lv2, ~/.clap, ~/.local/bin,
#                                              ~/.local/share (menu entry, icon, man page)
#   bash scripts/install.sh --system           for everyone: /usr/lib/vst3, /usr/lib/lv2, /usr/lib/clap,
#                                              /usr/bin, /usr/share (uses sudo when not root)
#   bash scripts/install.sh --uninstall        removes what the per-user install put in place
#   bash scripts/install.sh --system --uninstall
#
# It builds what is missing (the VST3 and LV2 bundles, Vesk.clap, the Standalone app and vesk-render) in
# build/ (or $VESK_BUILD_DIR), installs them with the project's own install rules into a
# staging folder, copies that onto the destination and keeps a list of the files it wrote,
# which --uninstall reads. Installing again over an earlier install updates it.
# For the Debian package, see scripts/package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VESK_BUILD_DIR:-build}

system=0
uninstall=0
for arg in "$@"; do
    case "$arg" in
        --system) system=1 ;;
        --uninstall) uninstall=1 ;;
        -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install.sh: unknown argument $arg (try --help)" >&2; exit 2 ;;
    esac
done

if [ "$system" = 1 ]; then
    prefix=/usr
    vst3_dir=/usr/lib/vst3
    lv2_dir=/usr/lib/lv2
    clap_dir=/usr/lib/clap
    as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
else
    prefix="$HOME/.local"
    vst3_dir="$HOME/.vst3"
    lv2_dir="$HOME/.lv2"
    clap_dir="$HOME/.clap"
    as_root=()
fi
manifest="$prefix/share/vesk/installed-files"

remove_listed() {
    [ -f "$manifest" ] || return 0
    # Files first, then the folders the bundles left empty (deepest first).
    while IFS= read -r path; do
        [ -n "$path" ] && "${as_root[@]}" rm -f -- "$path"
    done < "$manifest"
    sort -r "$manifest" | while IFS= read -r path; do
        dir=$(dirname -- "$path")
        while [ "$dir" != "/" ] && [ "$dir" != "$prefix" ] && [ "$dir" != "$vst3_dir" ] && [ "$dir" != "$lv2_dir" ] \
              && [ "$dir" != "$clap_dir" ] && [ "$dir" != "$HOME" ] && "${as_root[@]}" rmdir -- "$dir" 2>/dev/null; do
            dir=$(dirname -- "$dir")
        done
    done
    "${as_root[@]}" rm -f -- "$manifest"
    "${as_root[@]}" rmdir -- "$(dirname -- "$manifest")" 2>/dev/null || true
}

refresh_desktop() {
    command -v update-desktop-database >/dev/null && "${as_root[@]}" update-desktop-database -q "$prefix/share/applications" 2>/dev/null || true
    command -v gtk-update-icon-cache >/dev/null && "${as_root[@]}" gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" 2>/dev/null || true
}

if [ "$uninstall" = 1 ]; then
    if [ ! -f "$manifest" ]; then
        echo "Nothing to remove: $manifest is missing (was Vesk installed with this script, with the same options?)."
        [ "$system" = 1 ] && dpkg-query -W vesk >/dev/null 2>&1 && echo "The Debian package is installed: remove it with  sudo apt remove vesk"
        exit 0
    fi
    count=$(wc -l < "$manifest")
    remove_listed
    refresh_desktop
    echo "Removed Vesk ($count files) from $vst3_dir, $lv2_dir, $clap_dir and $prefix."
    exit 0
fi

if [ "$system" = 1 ] && dpkg-query -W -f='${Status}' vesk 2>/dev/null | grep -q "install ok installed"; then
    echo "The Debian package vesk is installed and owns these files: remove it first (sudo apt remove vesk)," >&2
    echo "or install the package you built (scripts/package.sh) instead." >&2
    exit 1
fi

# Build what is missing or out of date.
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
cmake --build "$build_dir" -j"$(nproc)" --target Vesk_VST3 Vesk_LV2 Vesk_CLAP Vesk_Standalone vesk-render vesk_presets

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build_dir" --prefix "$stage" > /dev/null

# An update replaces everything an earlier install put down.
remove_listed

list=$(mktemp)
copy_tree() {   # copy_tree FROM TO: every file under FROM to the same place under TO
    local from=$1 to=$2
    [ -d "$from" ] || return 0
    (cd "$from" && find . -type f -o -type l) | sed 's|^\./||' | sort | while IFS= read -r rel; do
        "${as_root[@]}" install -D -m "$(stat -c %a "$from/$rel")" "$from/$rel" "$to/$rel"
        echo "$to/$rel" >> "$list"
    done
}
copy_tree "$stage/lib/vst3" "$vst3_dir"
if [ "$system" = 0 ]; then
    # VST3 hosts look for a user's presets in ~/.vst3/presets, not under ~/.local/share.
    copy_tree "$stage/share/vst3/presets" "$vst3_dir/presets"
    rm -rf "$stage/share/vst3"
fi
copy_tree "$stage/lib/lv2" "$lv2_dir"
copy_tree "$stage/lib/clap" "$clap_dir"
copy_tree "$stage/bin" "$prefix/bin"
copy_tree "$stage/share" "$prefix/share"
"${as_root[@]}" install -D -m 644 "$list" "$manifest"
rm -f "$list"
refresh_desktop

echo "Installed Vesk:"
echo "  VST3        $vst3_dir/Vesk.vst3"
echo "  LV2         $lv2_dir/Vesk.lv2"
echo "  CLAP        $clap_dir/Vesk.clap"
echo "  Presets     $lv2_dir/Vesk-presets.lv2, $([ "$system" = 1 ] && echo "$prefix/share/vst3/presets" || echo "$vst3_dir/presets")/Corvale/Vesk"
echo "  Standalone  $prefix/bin/vesk (and a menu entry)"
echo "  CLI         $prefix/bin/vesk-render (man vesk-render)"
if [ "$system" = 0 ]; then
    case ":$PATH:" in *":$prefix/bin:"*) ;; *) echo "Add $prefix/bin to your PATH to run vesk and vesk-render by name." ;; esac
fi
echo "Hosts that keep a plug-in cache may need a rescan to see Vesk (see docs/manual.md, Troubleshooting)."
