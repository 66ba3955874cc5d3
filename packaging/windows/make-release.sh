#!/usr/bin/env bash
# Makes the Windows release of Vesk from the Windows build: the installer
# dist/vesk-<version>-win64-setup.exe (NSIS, vesk.nsi) and dist/vesk-<version>-win64.zip, the
# same files for copying by hand. Same commit, same bytes: every file's time is the last
# commit's (SOURCE_DATE_EPOCH), the lists and the zip are in sorted order, the binaries carry
# no link time (the toolchain's --no-insert-timestamp).
#   make-release.sh WIN64_BUILD_DIR DIST_DIR
set -euo pipefail
here=$(dirname "$(realpath "$0")")
win_dir=$(realpath "$1")
mkdir -p "$2"
dist=$(realpath "$2")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_dir/CMakeCache.txt")
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct)}
work=$win_dir/release
stage=$work/Vesk-$version-win64
lists=$work/lists
rm -rf "$work"
mkdir -p "$lists"

cmake --install "$win_dir" --prefix "$stage" > /dev/null
# The release carries no symbol tables, as the Debian package.
for binary in "$stage/Vesk.exe" "$stage/vesk-render.exe" "$stage/VST3/Vesk.vst3/Contents/x86_64-win/Vesk.vst3" \
              "$stage/CLAP/Vesk.clap"; do
    x86_64-w64-mingw32-strip --strip-all "$binary"
done
cp "$win_dir/plugin/Vesk_artefacts/JuceLibraryCode/icon.ico" "$lists/vesk.ico"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# What goes where: VST3/ into the VST3 folder, CLAP/ into the CLAP folder, Presets/ into the presets folder, the rest into
# the program's folder. The uninstaller deletes the same files, then the folders left empty.
python3 - "$stage" "$lists" <<'PY'
import os, sys
stage, lists = sys.argv[1], sys.argv[2]
roots = {"VST3": "${VST3DIR}", "CLAP": "${CLAPDIR}", "Presets": "${PRESETDIR}"}
def windows(path): return path.replace("/", "\\")
files, dirs = [], set()
for top, subdirs, names in os.walk(stage):
    subdirs.sort()
    for name in sorted(names):
        files.append(os.path.relpath(os.path.join(top, name), stage))
def target(rel):
    first, _, rest = rel.partition("/")
    if first in roots:
        return roots[first], rest
    return "$INSTDIR", rel
install, uninstall = [], []
current = None
for rel in files:
    root, inside = target(rel)
    folder = os.path.dirname(inside)
    out = root + ("\\" + windows(folder) if folder else "")
    if out != current:
        install.append('SetOutPath "%s"' % out)
        current = out
    install.append('File "%s/%s"' % (stage, rel))
    uninstall.append('Delete "%s\\%s"' % (root, windows(inside)))
    while folder:
        dirs.add((root, folder))
        folder = os.path.dirname(folder)
# Deepest first, then the presets' folders.
for root, folder in sorted(dirs, key=lambda d: (-d[1].count("/"), d)):
    uninstall.append('RMDir "%s\\%s"' % (root, windows(folder)))
uninstall.append('RMDir "${PRESETDIR}"')
uninstall.append('RMDir "$APPDATA\\VST3 Presets\\${PUBLISHER}"')
# The shared folders too, when Vesk was all they held (RMDir leaves a folder with anything in it).
uninstall.append('RMDir "$APPDATA\\VST3 Presets"')
uninstall.append('RMDir "${VST3DIR}"')
uninstall.append('RMDir "${CLAPDIR}"')
open(os.path.join(lists, "install.nsh"), "w").write("\n".join(install) + "\n")
open(os.path.join(lists, "uninstall.nsh"), "w").write("\n".join(uninstall) + "\n")
PY
size_kb=$(du -sk --apparent-size "$stage" | cut -f1)

setup=$dist/vesk-$version-win64-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DLISTS="$lists" -DSIZE_KB="$size_kb" \
    -DOUTFILE="$setup" "$here/vesk.nsi"

# The zip: the same tree under one folder, sorted, with the commit's time on every entry.
zip=$dist/vesk-$version-win64.zip
python3 - "$work" "Vesk-$version-win64" "$zip" <<'PY'
import os, sys, time, zipfile
work, top, out = sys.argv[1:4]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
entries = []
for root, subdirs, names in os.walk(os.path.join(work, top)):
    subdirs.sort()
    for name in sorted(names):
        entries.append(os.path.relpath(os.path.join(root, name), work))
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for rel in entries:
        info = zipfile.ZipInfo(rel, date_time=stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        info.create_system = 0
        with open(os.path.join(work, rel), "rb") as f:
            z.writestr(info, f.read())
PY
echo "Built $setup and $zip"
