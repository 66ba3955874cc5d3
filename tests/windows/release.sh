#!/usr/bin/env bash
# Makes the Windows release (installer and zip) from the Windows build as package.sh does, twice,
# the second time with every file of the build touched now: the same bytes both times. Leaves
# the first in WORK_DIR for the installer's test.
#   release.sh WIN64_BUILD_DIR WORK_DIR
set -euo pipefail
here=$(realpath "$(dirname "$0")")
make_release=$here/../../packaging/windows/make-release.sh
win_dir=$1 work=$2
rm -rf "$work"
mkdir -p "$work/again"
bash "$make_release" "$win_dir" "$work"
find "$win_dir/plugin/Vesk_artefacts" "$win_dir/presets" -exec touch {} +
bash "$make_release" "$win_dir" "$work/again"
fail=0
for f in "$work"/vesk-*-win64-setup.exe "$work"/vesk-*-win64.zip; do
    name=$(basename "$f")
    printf '%s  %s bytes  %s\n' "$(sha256sum < "$f" | cut -c1-16)" "$(stat -c %s "$f")" "$name"
    cmp -s "$f" "$work/again/$name" || { echo "  made again, $name differs"; fail=1; }
done
echo "the zip holds:"
python3 -c 'import sys, zipfile; [print("  %9d  %s" % (i.file_size, i.filename)) for i in zipfile.ZipFile(sys.argv[1]).infolist()]' "$work"/vesk-*-win64.zip
exit $fail
