#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test, then
# builds the whole tree with clang too (nothing run: it only has to build, warnings-free).
set -euo pipefail
source "$(dirname "$0")/prepare.sh"
# An unformatted file, or a test placed against the tests' map, fails at once, before the
# long build.
bash "$root/scripts/check-format.sh"
bash "$root/scripts/check-test-layout.sh"
# A compiler cache, where one is installed, serves both builds (and the next run's).
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
build="$root/build/test"
build_tree "$build" -DCMAKE_BUILD_TYPE=Debug -DPELORIN_SANITIZE=ON "${launcher[@]}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"

clang_build="$root/build/clang"
CC=clang CXX=clang++ build_tree "$clang_build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  "${launcher[@]}"
