; The Windows installer of the client, made with NSIS by scripts/build-windows:
;   makensis -DVERSION=5.2.1.12 -DDIST=<program folder> -DFILES=<uninstall list> -DICON=<icon>
;            -DOUTFILE=<setup.exe> vandrel.nsi
;
; Per user by default: into %LOCALAPPDATA%\Programs\Vandrel, without administrator rights, with
; a Start-menu entry and an entry in the user's "Apps & features". Per machine with /ALLUSERS (or
; the choice on the first page): into Program Files\Vandrel, for every user, with elevation.
;
; Command line: /S silent; /ALLUSERS or /CURRENTUSER the kind of installation; /D=<folder> the
; folder (last on the line, as NSIS wants it). Without /D an installation goes into the folder
; of the earlier installation of its kind, so that an upgrade replaces it in place; a /D that
; names the folder of an earlier installation takes its kind. config.ini and the logs are in
; the user's profile and stay as they are.
;
; /UPDATE is the client's own update: the client downloaded this installer, checked it against
; the signed information file and ended. Silent; the previous executable is kept beside the new
; one as vandrel.exe.old, the new client must pass its start check (--check-start) or the
; previous executable comes back (exit code 4), its trial begins (vandrel.exe.trial holds 0:
; the client's way back counts its starts until a sign-in), and the new client is started.
;
; A client that runs from the folder is asked to end first (the event "Local\KorvaneVandrelQuit",
; which every client of the session watches); if it still runs, the installer asks the user to
; close it, and a silent one fails with exit code 5 instead of reporting success over files it
; could not replace. The uninstaller does the same, then removes the program's files, its
; entry, the Start-menu entry, the Run value and the desktop link that the client made; it
; leaves config.ini and the log files, which are the user's.
;
; Exit codes: 0 installed; 1 cancelled; 2 failed; 3 refused (Windows before 10, 32-bit);
; 4 the new client failed its start check (update); 5 the running client did not end; 740 per
; machine without administrator rights when silent.
; A 64-bit installer: the program is 64-bit only, and Wine here runs 64-bit programs only.
Unicode true
Target amd64-unicode
ManifestSupportedOS all
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"
!include "WinVer.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "nsDialogs.nsh"

!define PRODUCT "KorvaneVandrel"
!define PUBLISHER "Korvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KorvaneVandrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "VandrelClient"
!define DESKTOP_LINK "KorvaneVandrel - 传统版.lnk"
!define QUIT_EVENT "Local\KorvaneVandrelQuit"
!define EXIT_CLIENT_RUNS 5
!define EXIT_ELEVATION_REQUIRED 740

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vandrel"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "© ${PUBLISHER}"

Var AllUsers        ; 1: per machine
Var FolderGiven     ; 1: /D= named the folder
Var Update          ; 1: the client's own update (/UPDATE)
Var ModeCurrent     ; the first page's radio buttons
Var ModeAll

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
Page custom InstallModePage InstallModeLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; ---- The kind of installation -------------------------------------------------------------

; Sets the shell folders, the registry root of SHCTX and, unless /D= named one, the folder: the
; earlier installation's of this kind, else the default of this kind.
!macro UseMode un
Function ${un}UseMode
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ${If} $FolderGiven != 1
    ClearErrors
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
      StrCpy $INSTDIR $0
    ${ElseIf} $AllUsers == 1
      StrCpy $INSTDIR "$PROGRAMFILES64\Vandrel"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Vandrel"
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro UseMode ""

; 1 in $0 when this process has administrator rights.
Function IsAdministrator
  UserInfo::GetAccountType
  Pop $1
  ${If} $1 == "Admin"
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
FunctionEnd

; A per-machine installation without administrator rights: run again elevated (Windows asks
; for consent), wait for it and end with its exit code; silent, fail with 740.
Function ElevateForAllUsers
  Call IsAdministrator
  ${If} $0 == 1
    Return
  ${EndIf}
  ${If} ${Silent}
    SetErrorLevel ${EXIT_ELEVATION_REQUIRED}
    Quit
  ${EndIf}
  ${GetParameters} $1
  ; SHELLEXECUTEINFOW (112 bytes, the padding after the two 32-bit fields written out), mask
  ; SEE_MASK_NOCLOSEPROCESS, verb runas; the process handle comes back in the last field.
  System::Call '*(i 112, i 0x40, p $HWNDPARENT, w "runas", w "$EXEPATH", w "/ALLUSERS $1", p 0, i 1, i 0, p, p, p, p, i, i, p, p) p .r2'
  System::Call 'shell32::ShellExecuteExW(p r2) i .r3'
  ${If} $3 == 0
    System::Free $2
    Abort
  ${EndIf}
  System::Call '*$2(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r4)'
  System::Free $2
  System::Call 'kernel32::WaitForSingleObject(p r4, i -1)'
  System::Call 'kernel32::GetExitCodeProcess(p r4, *i .r5)'
  System::Call 'kernel32::CloseHandle(p r4)'
  SetErrorLevel $5
  Quit
FunctionEnd

Function InstallModePage
  ${If} $AllUsers == 1
    Abort  ; chosen on the command line
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "安装方式" "选择为谁安装 ${PRODUCT}"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 10u 100% 12u "只为我安装(推荐,不需要管理员权限)"
  Pop $ModeCurrent
  ${NSD_CreateRadioButton} 0 30u 100% 12u "为这台电脑的所有用户安装(需要管理员权限)"
  Pop $ModeAll
  ${NSD_Check} $ModeCurrent
  nsDialogs::Show
FunctionEnd

Function InstallModeLeave
  ${NSD_GetState} $ModeAll $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
    Call ElevateForAllUsers
  ${EndIf}
  Call UseMode
FunctionEnd

; ---- A running client ----------------------------------------------------------------------

; 1 in $R9 while the client's executable in $INSTDIR runs (Windows refuses to open a running
; executable for writing).
!macro ClientRuns un
Function ${un}ClientRuns
  StrCpy $R9 0
  IfFileExists "$INSTDIR\vandrel.exe" 0 done
  ClearErrors
  FileOpen $R8 "$INSTDIR\vandrel.exe" a
  ${If} ${Errors}
    StrCpy $R9 1
  ${Else}
    FileClose $R8
  ${EndIf}
  done:
FunctionEnd

; Asks the clients of this session to end and waits up to ten seconds for the executable to be
; free; then the user is asked to close it, and a silent run ends with exit code 5.
Function ${un}CloseClient
  Call ${un}ClientRuns
  ${If} $R9 == 0
    Return
  ${EndIf}
  retry:
  System::Call 'kernel32::OpenEventW(i 0x0002, i 0, w "${QUIT_EVENT}") p .r0'
  ${If} $0 != 0
    System::Call 'kernel32::SetEvent(p r0)'
  ${EndIf}
  StrCpy $R7 0
  ${Do}
    Sleep 250
    Call ${un}ClientRuns
    IntOp $R7 $R7 + 1
    ${If} $R9 == 0
      ${ExitDo}
    ${EndIf}
  ${LoopUntil} $R7 >= 40
  ${If} $0 != 0
    System::Call 'kernel32::ResetEvent(p r0)'
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  ${If} $R9 == 1
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} 正在运行,请先退出它,然后点击“重试”。" /SD IDCANCEL IDRETRY retry
    SetErrorLevel ${EXIT_CLIENT_RUNS}
    Quit
  ${EndIf}
FunctionEnd
!macroend
!insertmacro ClientRuns ""
!insertmacro ClientRuns "un."

; ---- Installation --------------------------------------------------------------------------

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} 需要 64 位的 Windows 10 或 Windows 11,无法安装在 32 位的 Windows 上。" /SD IDOK
    SetErrorLevel 3
    Abort
  ${EndIf}
  ${IfNot} ${AtLeastWin10}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} 需要 Windows 10 或 Windows 11,无法安装在更早的 Windows 上。" /SD IDOK
    SetErrorLevel 3
    Abort
  ${EndIf}
  SetRegView 64
  ${GetParameters} $0
  StrCpy $AllUsers 0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ; Without a choice on the line, an installation that exists only per machine is upgraded
  ; there.
  ClearErrors
  ${GetOptions} $0 "/CURRENTUSER" $1
  ${If} ${Errors}
  ${AndIf} $AllUsers == 0
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $1 == ""
    ${AndIf} $2 != ""
      StrCpy $AllUsers 1
    ${EndIf}
  ${EndIf}
  ; NSIS has put a /D= folder into $INSTDIR already; the folder of an earlier installation
  ; keeps its kind.
  StrCpy $FolderGiven 0
  ${If} $INSTDIR != "$LOCALAPPDATA\Programs\Vandrel"
    StrCpy $FolderGiven 1
    ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $2 == $INSTDIR
      StrCpy $AllUsers 1
    ${EndIf}
  ${EndIf}
  StrCpy $Update 0
  ClearErrors
  ${GetOptions} $0 "/UPDATE" $1
  ${IfNot} ${Errors}
    StrCpy $Update 1
    SetSilent silent
  ${EndIf}
  ${If} $AllUsers == 1
    Call ElevateForAllUsers
  ${EndIf}
  Call UseMode
FunctionEnd

; The update keeps the previous executable as vandrel.exe.old until the new client signed in.
Function KeepPreviousExecutable
  ${If} $Update != 1
    Return
  ${EndIf}
  Delete "$INSTDIR\vandrel.exe.old"
  Rename "$INSTDIR\vandrel.exe" "$INSTDIR\vandrel.exe.old"
FunctionEnd

; The update's new client passes its start check, or the previous executable comes back; then
; its trial begins and it is started.
Function CheckAndStartNewClient
  ${If} $Update != 1
    Return
  ${EndIf}
  ExecWait '"$INSTDIR\vandrel.exe" --check-start' $0
  ${If} $0 != 0
  ${AndIf} ${FileExists} "$INSTDIR\vandrel.exe.old"
    Delete "$INSTDIR\vandrel.exe"
    Rename "$INSTDIR\vandrel.exe.old" "$INSTDIR\vandrel.exe"
    Exec '"$INSTDIR\vandrel.exe"'
    SetErrorLevel 4
    Quit
  ${EndIf}
  Delete "$INSTDIR\vandrel.exe.running"
  FileOpen $1 "$INSTDIR\vandrel.exe.trial" w
  FileWrite $1 "0$\n"
  FileClose $1
  Exec '"$INSTDIR\vandrel.exe"'
FunctionEnd

Section "Install"
  Call CloseClient
  Call KeepPreviousExecutable
  SetOutPath "$INSTDIR"
  ClearErrors
  File /r "${DIST}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    ${If} $Update == 1
    ${AndIf} ${FileExists} "$INSTDIR\vandrel.exe.old"
      Delete "$INSTDIR\vandrel.exe"
      Rename "$INSTDIR\vandrel.exe.old" "$INSTDIR\vandrel.exe"
    ${EndIf}
    MessageBox MB_OK|MB_ICONSTOP "无法写入 $INSTDIR,安装未完成。" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\vandrel.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vandrel.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ${If} $AllUsers == 1
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /ALLUSERS'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /ALLUSERS /S'
  ${Else}
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ${EndIf}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  Call CheckAndStartNewClient
SectionEnd

; ---- Uninstallation ------------------------------------------------------------------------

Function un.onInit
  SetRegView 64
  ${GetParameters} $0
  StrCpy $AllUsers 0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.CloseClient
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; The desktop link and the Run value are the user's, made by the client.
  SetShellVarContext current
  Delete "$DESKTOP\${DESKTOP_LINK}"
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${EndIf}
  ; The files this installer put there, and what an update left beside the executable.
  !include "${FILES}"
  Delete "$INSTDIR\vandrel.exe.old"
  Delete "$INSTDIR\vandrel.exe.new"
  Delete "$INSTDIR\vandrel.exe.new.*"
  Delete "$INSTDIR\vandrel.exe.trial"
  Delete "$INSTDIR\vandrel.exe.running"
  Delete "$INSTDIR\vandrel.exe.failed"
  Delete "$INSTDIR\vandrel.exe.update.lock"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
