; The Windows installer of Vesk (NSIS 3, makensis): a per-machine install, as VST3 hosts expect.
;   %CommonProgramFiles%\VST3\Vesk.vst3                the VST3 plug-in, where every Windows VST3 host looks
;   %CommonProgramFiles%\CLAP\Vesk.clap                the CLAP plug-in, where every Windows CLAP host looks
;   %ProgramData%\VST3 Presets\Corvale\Vesk            the factory presets, for every user of the machine
;   %ProgramFiles%\Corvale\Vesk                        Vesk.exe (Standalone), vesk-render.exe, the licences
;   Start menu: Vesk; Installed apps: Vesk, with its version and publisher, and its uninstaller.
; The factory presets go to the all-users preset folder of the VST3 format rather than to one
; user's Documents: the installer runs elevated for Program Files, often as another account
; than the one who makes music, and the presets are the product's, for every user; each user's
; own presets stay in Documents\VST3 Presets\Corvale\Vesk, which this installer never touches.
; The uninstaller removes exactly the files it installed (uninstall.nsh, made from the release's
; file list) and then only the folders left empty: anything a user added stays.
;
; makensis -DVERSION=1.0.0 -DSTAGE=<the release's files> -DLISTS=<install.nsh, uninstall.nsh, vesk.ico> -DSIZE_KB=<n> -DOUTFILE=<setup.exe> vesk.nsi
; (packaging/windows/make-release.sh does it.)

; A 64-bit installer: Vesk runs on 64-bit Windows only, and so the installer starts where a
; 32-bit program could not (a Wine without its 32-bit part, Windows without WOW64).
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "Vesk"
!define PUBLISHER "Corvale"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvale Vesk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${LISTS}/vesk.ico"
!define MUI_UNICON "${LISTS}/vesk.ico"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "French"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "Vesk needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Vesk"
    ; $INSTDIR, $VST3DIR, $CLAPDIR and $PRESETDIR are where files.nsh puts each part.
    !define VST3DIR "$COMMONFILES64\VST3"
    !define CLAPDIR "$COMMONFILES64\CLAP"
    !define PRESETDIR "$APPDATA\VST3 Presets\${PUBLISHER}\${PRODUCT}"
    !include "${LISTS}/install.nsh"
    ; Explorer shows the bundle with Vesk's icon when its desktop.ini and folder are system files.
    SetFileAttributes "${VST3DIR}\Vesk.vst3\desktop.ini" SYSTEM|HIDDEN
    SetFileAttributes "${VST3DIR}\Vesk.vst3" SYSTEM
    WriteUninstaller "$INSTDIR\Uninstall Vesk.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Vesk.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vesk.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall Vesk.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall Vesk.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !include "${LISTS}/uninstall.nsh"
    Delete "$INSTDIR\Uninstall Vesk.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${PUBLISHER}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
