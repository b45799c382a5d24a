; The Windows installer: per user, with no administrator prompt, into
; %LOCALAPPDATA%\Programs\Klikomat, with a Start menu entry, the .klk file type
; and an entry in the installed programs. Built by packaging/windows/CMakeLists.txt:
;   makensis -DVERSION=1.0 -DSOURCE=folder -DICON=Klikomat.ico -DOUTPUT=setup.exe Klikomat.nsi
; SOURCE holds the files installed: Klikomat.exe, Klikomat.html, README.txt, LICENSE.txt.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Klikomat"
!define PROGID "Klikomat.Program"
!define PUBLISHER "The Klikomat developers"

Name "Klikomat ${VERSION}"
OutFile "${OUTPUT}"
; An earlier installation, wherever it went, is the one updated.
InstallDir "$LOCALAPPDATA\Programs\Klikomat"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Klikomat ${VERSION}"

VIProductVersion "${VERSION_NUMBERS}"
VIAddVersionKey "ProductName" "Klikomat"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Klikomat ${VERSION} Setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (C) ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Klikomat.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Klikomat"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Explorer reads file types again only when told that they changed.
!macro AssociationsChanged
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

Section "Klikomat"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; The files of this version replace those of an earlier one.
  File "${SOURCE}\Klikomat.exe"
  File "${SOURCE}\Klikomat.html"
  File "${SOURCE}\README.txt"
  File "${SOURCE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Klikomat.lnk" "$INSTDIR\Klikomat.exe" "" "$INSTDIR\Klikomat.exe" 0

  WriteRegStr HKCU "Software\Classes\.klk" "" "${PROGID}"
  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "Klikomat program"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\Klikomat.exe,0"
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\Klikomat.exe" "%1"'
  !insertmacro AssociationsChanged

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Klikomat"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Klikomat.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there goes: a file the user left in the folder
; keeps the folder, and the .klk type stays if another program has taken it.
Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\Klikomat.exe"
  Delete "$INSTDIR\Klikomat.html"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Klikomat.lnk"

  ; The extension stays another program's if one has taken it; ours goes, and
  ; its key with it when nothing else is left in it.
  ReadRegStr $0 HKCU "Software\Classes\.klk" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue HKCU "Software\Classes\.klk" ""
    EnumRegKey $1 HKCU "Software\Classes\.klk" 0
    EnumRegValue $2 HKCU "Software\Classes\.klk" 0
    ${If} $1 == ""
    ${AndIf} $2 == ""
      DeleteRegKey HKCU "Software\Classes\.klk"
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  !insertmacro AssociationsChanged
SectionEnd
