#!/usr/bin/env bash
# Fails on a test placed against the tests' map, naming it: a test source file
# name used twice anywhere under tests/, or a folder of tests/engine, tests/pdfutil,
# tests/pdfmaker or tests/common that mirrors no source folder. The golden set,
# the engine tests' shared helpers and the benches are folders of their own.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
failed=0

twice=$(find tests -type f \( -name '*.cpp' -o -name '*.c' -o -name '*.h' \) -printf '%f\n' | sort | uniq -d)
for name in $twice; do
  echo "test file name used twice: $(find tests -type f -name "$name" | sort | paste -sd ' ')"
  failed=1
done

while IFS= read -r dir; do
  case "$dir" in
  tests/engine/golden | tests/engine/golden/* | tests/engine/support | */bench | */bench/*) continue ;;
  esac
  if [ ! -d "${dir#tests/}" ]; then
    echo "test folder mirrors no source folder: $dir (no ${dir#tests/})"
    failed=1
  fi
done < <(find tests/engine tests/pdfutil tests/pdfmaker tests/common -mindepth 1 -type d | sort)

exit "$failed"
