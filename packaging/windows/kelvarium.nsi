; The Windows installer of Kelvarium (NSIS 3, Unicode). tools/windows/build.sh runs makensis
; with these definitions:
;   VERSION    the program's version, e.g. 1.0.0
;   STAGE      the folder with the installed files (kelvarium.exe, resources\, fonts\, ...)
;   FILES      an include file with the uninstaller's list of those files (uninstall-files.nsh)
;   OUTFILE    the installer to write
;
; The installer asks whether to install for the current user (no administrator rights; into
; the user's Programs folder) or for all users (into Program Files). Silent installs take
; /S with /CurrentUser or /AllUsers. It adds a Start-menu entry with the program's icon and an
; entry in "Apps and features". The uninstaller removes exactly the files the installer wrote;
; the user's settings (%APPDATA%\Kelvarium) stay unless "Remove my settings" is chosen
; (silently: /RemoveSettings).

; A 64-bit installer, as the program is 64-bit (and so it runs under a 64-bit-only wine).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APP_NAME "Kelvarium"
!define APP_EXE "kelvarium.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvarium"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
BrandingText "${APP_NAME} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP_NAME}"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define MUI_ICON "${__FILEDIR__}\kelvarium.ico"
!define MUI_UNICON "${__FILEDIR__}\kelvarium.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${APP_EXE}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${APP_NAME} installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Kelvarium developers"

LangString SettingsSection ${LANG_ENGLISH} "Remove my settings"
LangString SettingsSection ${LANG_RUSSIAN} "Удалить мои настройки"
LangString SettingsDescription ${LANG_ENGLISH} "The chosen language and the finished tours (%APPDATA%\Kelvarium)."
LangString SettingsDescription ${LANG_RUSSIAN} "Выбранный язык и пройденные обзоры (%APPDATA%\Kelvarium)."

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Section "Kelvarium" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\${APP_EXE}" "" "$INSTDIR\${APP_EXE}" 0

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Kelvarium developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${APP_EXE},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.Kelvarium" SecUnProgram
  SectionIn RO
  Delete "$SMPROGRAMS\${APP_NAME}.lnk"
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

; Off unless chosen: the settings belong to the user, not to the installation.
Section /o "un.$(SettingsSection)" SecRemoveSettings
  ; The settings of the user who uninstalls, also when the program was installed for all.
  SetShellVarContext current
  Delete "$APPDATA\Kelvarium\config.json"
  Delete "$APPDATA\Kelvarium\onboarding_state.json"
  RMDir "$APPDATA\Kelvarium"
SectionEnd

; After the sections, whose numbers it uses.
Function un.onInit
  !insertmacro MULTIUSER_UNINIT
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/RemoveSettings" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecRemoveSettings} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecRemoveSettings} $(SettingsDescription)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
