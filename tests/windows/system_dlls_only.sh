#!/usr/bin/env bash
# Fails when a Windows executable imports a DLL that a bare 64-bit Windows 10
# or 11 does not have (the compiler's runtime DLLs above all), so that it runs
# with no DLL beside it.
set -euo pipefail
executable=$1

system_dlls=' advapi32 comctl32 comdlg32 dwmapi gdi32 gdiplus imm32 kernel32 msimg32 msvcrt ole32 oleacc
  oleaut32 rpcrt4 shell32 shlwapi user32 uxtheme version winmm winspool.drv ws2_32 '

imports=$(x86_64-w64-mingw32-objdump -p "$executable" | sed -n 's/^\s*DLL Name: //p')
if [ -z "$imports" ]; then
  echo "$executable imports nothing: not a Windows executable?" >&2
  exit 1
fi
status=0
while read -r dll; do
  name=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
  name=${name%.dll}
  if [[ "$system_dlls" != *" $name "* ]]; then
    echo "$executable needs $dll, which Windows does not provide" >&2
    status=1
  fi
done <<<"$imports"
[ "$status" -eq 0 ] && echo "$executable imports only system DLLs: $(echo $imports)"
exit "$status"
