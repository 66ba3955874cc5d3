#!/usr/bin/env bash
# The Windows installer in the tests' Wine prefix, as a system administrator deploys it:
# installed silently (/S); every file where it belongs, the Start-menu entry and the entry in the
# installed-programs list with its version and publisher; the installed Vesk.vst3 loaded from
# the VST3 folder by the plug-in suite, the installed Vesk.clap rendering in the project's CLAP
# host and the installed vesk-render.exe run; then removed
# silently, after which nothing of Vesk is left in the prefix, and a user's own presets are.
#   install-remove.sh RELEASE_DIR WINDOWS_TEST_PROGRAMS_DIR WORK_DIR
set -euo pipefail
here=$(realpath "$(dirname "$0")")
setup=$(realpath "$1"/vesk-*-win64-setup.exe)
programs=$(realpath "$2")
work=$3
wine=("$here/run-wine.sh")
export WINEPREFIX=${VESK_WINEPREFIX:?the tests\' Wine prefix}
rm -rf "$work"
mkdir -p "$work"
"${wine[@]}" cmd /c exit 0   # the prefix exists
c=$WINEPREFIX/drive_c
user_dir=$(ls -d "$c"/users/*/ | grep -v '/Public/$' | head -1)
fail=0
check() { if eval "$2"; then echo "  ok: $1"; else echo "  FAILED: $1"; fail=1; fi; }
# What Vesk may touch, listed before and after (Wine's own temporary and log files aside).
listing() {
    (cd "$c" && find "Program Files" "Program Files (x86)" ProgramData "${user_dir#"$c"/}" \
        -path '*/Temp' -prune -o -print 2>/dev/null | sort)
    "${wine[@]}" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' | grep -i 'vesk\|corvale' || true
}
listing > "$work/before.txt"

# The installer itself, as the shipped binaries: PE32+, Windows' own DLLs, ASLR and DEP.
bash "$here/check-binaries.sh" "$WINEPREFIX" "$setup" || fail=1

echo "installing: $(basename "$setup") /S"
"${wine[@]}" "$setup" /S
vst3="$c/Program Files/Common Files/VST3/Vesk.vst3"
clap="$c/Program Files/Common Files/CLAP/Vesk.clap"
presets="$c/ProgramData/VST3 Presets/Corvale/Vesk"
app="$c/Program Files/Corvale/Vesk"
check "the VST3 bundle in Common Files\\VST3" '[ -f "$vst3/Contents/x86_64-win/Vesk.vst3" ]'
check "Vesk.clap in Common Files\\CLAP" '[ -f "$clap" ]'
check "the factory presets in ProgramData\\VST3 Presets\\Corvale\\Vesk ($(ls "$presets" 2>/dev/null | wc -l) files)" \
      '[ "$(ls "$presets"/*.vstpreset | wc -l)" -gt 0 ]'
check "Vesk.exe, vesk-render.exe and the licence in Program Files\\Corvale\\Vesk" \
      '[ -f "$app/Vesk.exe" ] && [ -f "$app/vesk-render.exe" ] && [ -f "$app/LICENSE.txt" ]'
check "the Start-menu entry" '[ -f "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vesk.lnk" ]'
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvale Vesk'
"${wine[@]}" reg query "$key" | tr -d '\r' > "$work/uninstall-key.txt" || true
sed 's/^/    /' "$work/uninstall-key.txt"
check "the installed-programs entry with version and publisher" \
      'grep -q "DisplayVersion.*REG_SZ.*[0-9]" "$work/uninstall-key.txt" && grep -q "Publisher.*REG_SZ.*Corvale" "$work/uninstall-key.txt"'
echo "the installed tree:"
(cd "$c" && find "Program Files/Common Files/VST3/Vesk.vst3" "Program Files/Common Files/CLAP" "ProgramData/VST3 Presets/Corvale" "Program Files/Corvale" -type f | sort | sed 's/^/    /')

echo "the installed Vesk.vst3 through JUCE's VST3 hosting:"
VESK_VST3_BUNDLE='C:\Program Files\Common Files\VST3\Vesk.vst3' \
    "${wine[@]}" "$programs/vesk_plugin_tests.exe" --gtest_filter='Hosted*:*Hosted*:*hosted*' --gtest_brief=1 > "$work/hosted.txt" 2>&1 || fail=1
tail -3 "$work/hosted.txt" | sed 's/^/    /'
check "the installed Vesk.clap renders in the project's CLAP host" \
      '"${wine[@]}" "$programs/vesk-clap-render.exe" input "Z:$work/clap-in.raw" &&
       "${wine[@]}" "$programs/vesk-clap-render.exe" render "C:\\Program Files\\Common Files\\CLAP\\Vesk.clap" "Z:$work/clap-in.raw" "Z:$work/clap-out.raw" &&
       [ -s "$work/clap-out.raw" ]'
check "the installed vesk-render.exe lists the factory presets" \
      'grep -q "Mastering Firm" <<< "$("${wine[@]}" "$app/vesk-render.exe" --list-presets)"'

# A user's own presets: in Documents (where hosts save them) and one added to the shared folder.
mine="$user_dir/Documents/VST3 Presets/Corvale/Vesk"
mkdir -p "$mine"
cp "$(ls "$presets"/*.vstpreset | head -1)" "$mine/My own.vstpreset"
cp "$(ls "$presets"/*.vstpreset | head -1)" "$presets/Studio shared.vstpreset"

echo "removing: Uninstall Vesk.exe /S"
"${wine[@]}" "$app/Uninstall Vesk.exe" /S
# The uninstaller runs from a copy of itself and returns at once: wait for every process of the
# prefix to end (this test runs alone in it).
timeout 120 /usr/lib/wine/wineserver -w
check "the user's own preset in Documents stays" '[ -f "$mine/My own.vstpreset" ]'
check "the preset the user added to the shared folder stays" '[ -f "$presets/Studio shared.vstpreset" ]'
rm -rf "$user_dir/Documents/VST3 Presets" "$c/ProgramData/VST3 Presets/Corvale"
# The folders the test itself made for those presets go too; what is left must be what was there.
rmdir "$c/ProgramData/VST3 Presets" 2>/dev/null || true
listing > "$work/after.txt"
check "nothing of Vesk is left (files, folders, registry)" 'diff "$work/before.txt" "$work/after.txt" > "$work/left.txt"'
sed 's/^/    /' "$work/left.txt"
exit $fail
