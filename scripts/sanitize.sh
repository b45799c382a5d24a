#!/usr/bin/env bash
# Builds the project again into build-asan/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (and the libFuzzer targets), then runs every test
# there. Any report from our code fails the test that made it; the toolkit's
# own leaks are named in tests/sanitizers/lsan.supp. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sanitizer_env.sh

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f build-asan/CMakeCache.txt ]; then
  # -O1: the sanitizers' usual level; quicker to build and run than -O0 here.
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKLIKOMAT_SANITIZE=ON -DKLIKOMAT_FUZZ=ON "${launcher[@]}"
fi
cmake --build build-asan -j "$(nproc)"

start=$(date +%s)
cd build-asan
status=0
# The package checks judge the release build's executable (its hardening
# flags, its size), not this one.
ctest --output-on-failure -j 2 -LE package "$@" || status=$?
echo "Sanitizer pass: $(( $(date +%s) - start )) s of tests"
exit $status
