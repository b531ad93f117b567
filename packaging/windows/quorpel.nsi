; The Windows installer: the three programs in a folder under Program Files, a Start-menu entry,
; an entry in the system's list of programs, the window in Explorer's "Open with" for .rm, .rmvb
; and .tmp files (the default for .rm and .rmvb where no program is yet), and an uninstaller
; that takes all of it back; on request (off by default) the
; folder is added to the user's PATH, so that quorpel and conrun run from any console. /S
; installs silently, /ADDTOPATH adds the folder to the PATH there too, and /D=FOLDER (last,
; unquoted) chooses the folder. Built by scripts/package-windows, which passes VERSION, PROGRAMS
; (the folder holding the programs) and OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include x64.nsh
!include LogicLib.nsh
!include Sections.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include StrFunc.nsh
!include Integration.nsh
${StrStr}
${UnStrRep}

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorpel"
!define CLASSES "Software\Classes"
; What Explorer's "Open with" runs for the window's files.
!define PROG_ID "Quorpel.File"
!define APP_KEY "${CLASSES}\Applications\quorpel-gui.exe"

; The window among the programs that open files ending in EXT; with DEFAULT 1 it also opens them
; on a double click, unless another program already does.
!macro OfferForExtension EXT DEFAULT
    WriteRegStr HKLM "${CLASSES}\${EXT}\OpenWithProgids" "${PROG_ID}" ""
    WriteRegStr HKLM "${APP_KEY}\SupportedTypes" "${EXT}" ""
    !if ${DEFAULT} == 1
        ReadRegStr $0 HKLM "${CLASSES}\${EXT}" ""
        ${If} $0 == ""
            WriteRegStr HKLM "${CLASSES}\${EXT}" "" "${PROG_ID}"
        ${EndIf}
    !endif
!macroend

; A key left with neither values nor subkeys goes. Neither DeleteRegKey /ifempty nor Wine's
; SHDeleteEmptyKey looks at values; EnumRegValue names the default value "", as it names the end.
!macro DeleteEmptyKey KEY
    EnumRegKey $1 HKLM "${KEY}" 0
    EnumRegValue $2 HKLM "${KEY}" 0
    ReadRegStr $3 HKLM "${KEY}" ""
    ${If} $1 == ""
    ${AndIf} $2 == ""
    ${AndIf} $3 == ""
        DeleteRegKey HKLM "${KEY}"
    ${EndIf}
!macroend

; Takes back what OfferForExtension wrote: another program's values and default stay.
!macro WithdrawFromExtension EXT
    DeleteRegValue HKLM "${CLASSES}\${EXT}\OpenWithProgids" "${PROG_ID}"
    !insertmacro DeleteEmptyKey "${CLASSES}\${EXT}\OpenWithProgids"
    ReadRegStr $0 HKLM "${CLASSES}\${EXT}" ""
    ${If} $0 == "${PROG_ID}"
        DeleteRegValue HKLM "${CLASSES}\${EXT}" ""
    ${EndIf}
    !insertmacro DeleteEmptyKey "${CLASSES}\${EXT}"
!macroend

Name "Quorpel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quorpel"

!define MUI_ICON "../icons/quorpel.ico"
!define MUI_UNICON "../icons/quorpel.ico"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\quorpel-gui.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run Quorpel"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"


Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Quorpel" SecPrograms
    SectionIn RO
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

    WriteRegStr HKLM "${CLASSES}\${PROG_ID}" "" "RealMedia file"
    WriteRegStr HKLM "${CLASSES}\${PROG_ID}\DefaultIcon" "" "$INSTDIR\quorpel-gui.exe,0"
    WriteRegStr HKLM "${CLASSES}\${PROG_ID}\shell\open\command" "" '"$INSTDIR\quorpel-gui.exe" "%1"'
    WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "Quorpel"
    WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\quorpel-gui.exe" "%1"'
    !insertmacro OfferForExtension ".rm" 1
    !insertmacro OfferForExtension ".rmvb" 1
    ; A .tmp file is anybody's: the window is only offered for it.
    !insertmacro OfferForExtension ".tmp" 0
    ${NotifyShell_AssocChanged}
SectionEnd

Section /o "Add the folder to my PATH" SecPath
    ReadRegStr $0 HKCU "Environment" "Path"
    ${StrStr} $1 ";$0;" ";$INSTDIR;"
    ${If} $1 == ""
        ${If} $0 == ""
            WriteRegExpandStr HKCU "Environment" "Path" "$INSTDIR"
        ${Else}
            WriteRegExpandStr HKCU "Environment" "Path" "$0;$INSTDIR"
        ${EndIf}
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
SectionEnd

; The sections are defined above, so /ADDTOPATH can select one.
Function .onInit
    SetRegView 64
    SetShellVarContext all
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/ADDTOPATH" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecPath}
    ${EndIf}
FunctionEnd

; Only what the installer put there goes: a file the user left in the folder keeps it.
Section "Uninstall"
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
    ${If} $0 == 1
        ReadRegStr $1 HKCU "Environment" "Path"
        ${UnStrRep} $1 ";$1;" ";$INSTDIR;" ";"
        ; Drop the separators the wrapping added.
        StrCpy $1 $1 "" 1
        StrCpy $1 $1 -1
        WriteRegExpandStr HKCU "Environment" "Path" "$1"
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
    Delete "$INSTDIR\quorpel-gui.exe"
    Delete "$INSTDIR\quorpel.exe"
    Delete "$INSTDIR\conrun.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Quorpel\Quorpel.lnk"
    RMDir "$SMPROGRAMS\Quorpel"
    !insertmacro WithdrawFromExtension ".rm"
    !insertmacro WithdrawFromExtension ".rmvb"
    !insertmacro WithdrawFromExtension ".tmp"
    DeleteRegKey HKLM "${APP_KEY}"
    DeleteRegKey HKLM "${CLASSES}\${PROG_ID}"
    ${NotifyShell_AssocChanged}
    ; Last: its going tells that the uninstaller is done.
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
