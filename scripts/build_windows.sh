#!/usr/bin/env bash
# Cross-builds Klikomat for 64-bit Windows into build-windows/: Klikomat.exe,
# linked statically (no DLL beside it, runs on a bare Windows 10 or 11), the
# Windows tests, Klikomat-VERSION-win64.zip (the executable, its help page, a
# README and the licence) and the installer Klikomat-VERSION-setup.exe
# (packaging/windows/). Installs the toolchain first
# (scripts/ensure_windows_toolchain.sh).
# Extra arguments go to the build (for example --target Klikomat).
set -euo pipefail
cd "$(dirname "$0")/.."

wx_prefix=$(scripts/ensure_windows_toolchain.sh | tail -n 1)
wx_config="$wx_prefix/bin/wx-config"

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Configured once, and again when the wxMSW build it uses has changed.
if ! grep -qxF "wxWidgets_CONFIG_EXECUTABLE:FILEPATH=$wx_config" build-windows/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DwxWidgets_CONFIG_EXECUTABLE:FILEPATH="$wx_config" "${launcher[@]}"
fi
# Test discovery runs the test programs under Wine during the build.
scripts/wine_run.sh --prepare
cmake --build build-windows -j "$(nproc)" "$@"

if [ -f build-windows/Klikomat.exe ]; then
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
  echo "Built build-windows/Klikomat.exe, build-windows/Klikomat-$version-win64.zip" \
    "and build-windows/Klikomat-$version-setup.exe"
fi
