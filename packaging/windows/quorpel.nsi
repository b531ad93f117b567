; The Windows installer: the three programs in a folder under Program Files, a Start-menu entry,
; an entry in the system's list of programs, and an uninstaller. /S installs silently, and
; /D=FOLDER (last, unquoted) chooses the folder. Built by scripts/package-windows, which passes
; VERSION, PROGRAMS (the folder holding the programs) and OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorpel"

Name "Quorpel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quorpel"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Quorpel"
    SetOutPath "$INSTDIR"
    File "${PROGRAMS}\quorpel-gui.exe"
    File "${PROGRAMS}\quorpel.exe"
    File "${PROGRAMS}\conrun.exe"
    File "${PROGRAMS}\README.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\Quorpel"
    CreateShortcut "$SMPROGRAMS\Quorpel\Quorpel.lnk" "$INSTDIR\quorpel-gui.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quorpel"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quorpel developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there goes: a file the user left in the folder keeps it.
Section "Uninstall"
    Delete "$INSTDIR\quorpel-gui.exe"
    Delete "$INSTDIR\quorpel.exe"
    Delete "$INSTDIR\conrun.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Quorpel\Quorpel.lnk"
    RMDir "$SMPROGRAMS\Quorpel"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
