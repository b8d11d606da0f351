; The site's installer: Lumeto_Win beside the host in its folder (C:\KRV\Bin),
; the module's key in KRV.ini, the password file with an owner-only access
; list, and an uninstaller in "Programas e Recursos" that removes what this
; installed and nothing else. makensis -DVERSION=... -DOUTFILE=...
; -DFILES=... -DUNFILES=... -DSIZEKB=... (what the package step writes).
Unicode true
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include WinVer.nsh
!include LogicLib.nsh
!include nsDialogs.nsh
!include FileFunc.nsh

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumeto_Win"
!define UNINSTALLER "Lumeto_Win-desinstalar.exe"
; Another program's Qt DLLs found beside the host, kept here while ours are
; installed and put back by the uninstaller.
!define QT_KEPT "Lumeto_Win-Qt-anterior"

Name "Lumeto_Win ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "C:\KRV\Bin"
BrandingText "Lumeto_Win ${VERSION}"
ShowInstDetails show

Var Password
Var PasswordField

!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckOtherQt
!define MUI_DIRECTORYPAGE_TEXT_TOP "Escolha a pasta do programa KRV (a do KRV.exe de 32 bits). O módulo é instalado ao lado dele."
!insertmacro MUI_PAGE_DIRECTORY
Page custom PasswordPage PasswordLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Function .onInit
  ${IfNot} ${AtLeastWin10}
    MessageBox MB_ICONSTOP|MB_OK "O Lumeto_Win precisa do Windows 10 ou mais recente. Este computador tem uma versão anterior do Windows; a instalação foi cancelada." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ${If} ${Silent}
    ; The password comes from VELMORA_PASSWORD, as the module takes it, never
    ; from the command line, which other users can read.
    ReadEnvStr $Password VELMORA_PASSWORD
    Call CheckOtherQt
  ${EndIf}
FunctionEnd

; Qt6*.dll beside the host that an earlier Lumeto_Win did not put there
; belong to another program, and ours would replace them: say so, and go on
; only when told to (/SUBSTITUIRQT when silent), keeping theirs aside.
Var OtherQt
Function CheckOtherQt
  StrCpy $OtherQt ""
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Return
  ${EndIf}
  FindFirst $1 $2 "$INSTDIR\Qt6*.dll"
  ${DoWhile} $2 != ""
    StrCpy $OtherQt "$OtherQt $2"
    FindNext $1 $2
  ${Loop}
  FindClose $1
  ${If} $OtherQt == ""
    Return
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/SUBSTITUIRQT" $1
  ${If} ${Errors}
    MessageBox MB_ICONEXCLAMATION|MB_YESNO|MB_DEFBUTTON2 "A pasta $INSTDIR já tem DLLs do Qt 6 de outro programa:$OtherQt.$\n$\nO Lumeto_Win instalaria as suas no lugar delas, e o outro programa pode deixar de funcionar. As de agora ficariam guardadas em ${QT_KEPT} e voltariam ao desinstalar. Veja $\"Outros programas com Qt$\" no LEIA-ME.txt.$\n$\nSubstituir e continuar?" /SD IDNO IDYES replace
    ${If} ${Silent}
      SetErrorLevel 3
      Quit
    ${EndIf}
    Abort
  ${EndIf}
replace:
FunctionEnd

Function PasswordPage
  !insertmacro MUI_HEADER_TEXT "Senha do serviço" "A senha com que o módulo assina os pedidos ao serviço de dados."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "Digite a senha do serviço de dados. Ela fica no arquivo velmora.senha da pasta do programa, que só o seu usuário, o SYSTEM e os Administradores podem ler. Deixe em branco para criar o arquivo depois (veja o LEIA-ME.txt)."
  Pop $0
  ${NSD_CreatePassword} 0 42u 60% 12u ""
  Pop $PasswordField
  nsDialogs::Show
FunctionEnd

Function PasswordLeave
  ${NSD_GetText} $PasswordField $Password
FunctionEnd

; The password file: the password alone (no line end, no BOM), then an
; access list of the installing user (also made its owner), SYSTEM and the
; Administrators, nothing inherited.
Function WritePasswordFile
  FileOpen $0 "$INSTDIR\velmora.senha" w
  ${If} $0 == ""
    MessageBox MB_ICONEXCLAMATION|MB_OK "Não foi possível gravar $INSTDIR\velmora.senha; crie-o depois como diz o LEIA-ME.txt." /SD IDOK
    Return
  ${EndIf}
  ; In UTF-8, as the module reads it: FileWrite would write the ANSI code
  ; page, and a "ç" would then sign nothing.
  StrCpy $9 $Password
  System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r9, i -1, p 0, i 0, p 0, p 0) i .r1'
  System::Alloc $1
  Pop $2
  System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r9, i -1, p r2, i r1, p 0, p 0) i .r1'
  IntOp $1 $1 - 1
  System::Call 'kernel32::WriteFile(p r0, p r2, i r1, *i 0 r3, p 0) i .r4'
  System::Free $2
  StrCpy $9 ""
  FileClose $0
  ${If} $4 == 0
  ${OrIf} $3 != $1
    Delete "$INSTDIR\velmora.senha"
    MessageBox MB_ICONEXCLAMATION|MB_OK "Não foi possível gravar $INSTDIR\velmora.senha; crie-o depois como diz o LEIA-ME.txt." /SD IDOK
    Return
  ${EndIf}
  System::Call 'advapi32::GetUserNameW(w .r1, *i ${NSIS_MAX_STRLEN}) i .r2'
  nsExec::ExecToLog 'icacls "$INSTDIR\velmora.senha" /setowner "$1"'
  Pop $2
  nsExec::ExecToLog 'icacls "$INSTDIR\velmora.senha" /inheritance:r /grant:r "$1:F" "*S-1-5-18:F" "*S-1-5-32-544:F"'
  Pop $2
  ${If} $2 != 0
    Delete "$INSTDIR\velmora.senha"
    MessageBox MB_ICONEXCLAMATION|MB_OK "Não foi possível restringir o acesso a $INSTDIR\velmora.senha; o arquivo foi apagado. Crie-o depois como diz o LEIA-ME.txt." /SD IDOK
    Return
  ${EndIf}
  WriteRegDWORD HKLM "${UNINST_KEY}" "PasswordFileAdded" 1
FunctionEnd

Section "Lumeto_Win"
  SetOutPath "$INSTDIR"
  ${If} $OtherQt != ""
    CreateDirectory "$INSTDIR\${QT_KEPT}"
    CopyFiles /SILENT "$INSTDIR\Qt6*.dll" "$INSTDIR\${QT_KEPT}"
    WriteRegDWORD HKLM "${UNINST_KEY}" "OtherQtKept" 1
  ${EndIf}
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The module's section of the host's INI: only the key it needs, and only
  ; when the site has not set it; the rest of the file stays as it is.
  ReadINIStr $0 "$INSTDIR\KRV.ini" "Lumeto_Win" "PasswordFile"
  ${If} $0 == ""
    ReadINIStr $1 "$INSTDIR\KRV.ini" "Lumeto_Win" "DefaultHost"
    ReadINIStr $2 "$INSTDIR\KRV.ini" "Lumeto_Win" "User"
    ReadINIStr $3 "$INSTDIR\KRV.ini" "Lumeto_Win" "Realm"
    ${If} "$1$2$3" == ""
      WriteRegDWORD HKLM "${UNINST_KEY}" "IniSectionAdded" 1
    ${EndIf}
    WriteINIStr "$INSTDIR\KRV.ini" "Lumeto_Win" "PasswordFile" "$INSTDIR\velmora.senha"
    WriteRegDWORD HKLM "${UNINST_KEY}" "IniKeyAdded" 1
  ${EndIf}
  FlushINI "$INSTDIR\KRV.ini"

  ${If} $Password != ""
  ${AndIfNot} ${FileExists} "$INSTDIR\velmora.senha"
    Call WritePasswordFile
  ${EndIf}

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "Lumeto_Win (módulo do KRV)"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "Lumeto_Win"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" ${SIZEKB}
SectionEnd

Section "Uninstall"
  !include "${UNFILES}"
  ReadRegDWORD $0 HKLM "${UNINST_KEY}" "OtherQtKept"
  ${If} $0 == 1
    CopyFiles /SILENT "$INSTDIR\${QT_KEPT}\Qt6*.dll" "$INSTDIR"
    RMDir /r "$INSTDIR\${QT_KEPT}"
  ${EndIf}
  ReadRegDWORD $0 HKLM "${UNINST_KEY}" "PasswordFileAdded"
  ${If} $0 == 1
    Delete "$INSTDIR\velmora.senha"
  ${EndIf}
  ReadRegDWORD $0 HKLM "${UNINST_KEY}" "IniKeyAdded"
  ${If} $0 == 1
    DeleteINIStr "$INSTDIR\KRV.ini" "Lumeto_Win" "PasswordFile"
    ReadRegDWORD $0 HKLM "${UNINST_KEY}" "IniSectionAdded"
    ReadINIStr $1 "$INSTDIR\KRV.ini" "Lumeto_Win" "DefaultHost"
    ReadINIStr $2 "$INSTDIR\KRV.ini" "Lumeto_Win" "User"
    ReadINIStr $3 "$INSTDIR\KRV.ini" "Lumeto_Win" "Realm"
    ReadINIStr $4 "$INSTDIR\KRV.ini" "Lumeto_Win" "StoredHost"
    ReadINIStr $5 "$INSTDIR\KRV.ini" "Lumeto_Win" "CAFile"
    ${If} $0 == 1
    ${AndIf} "$1$2$3$4$5" == ""
      DeleteINISec "$INSTDIR\KRV.ini" "Lumeto_Win"
    ${EndIf}
    FlushINI "$INSTDIR\KRV.ini"
  ${EndIf}
  Delete "$INSTDIR\${UNINSTALLER}"
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd
