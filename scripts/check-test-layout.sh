#!/usr/bin/env bash
# Fails on a test placed against the tests' map, naming it: a test source file
# name used twice anywhere under tests/, or a folder of tests/engine, tests/pdfutil,
# tests/pdfmaker or tests/common that mirrors no source folder. The golden set,
# the engine tests' shared helpers and the benches are folders of their own.
# The desk's tests go by desk/core's features: a folder of tests/desk that holds code
# mirrors a folder of desk/core, or tests/desk/gui and its folders mirror desk/gui's
# (access, support and the benches are folders of their own); a file in a feature's
# folder includes no window (desk/gui/), and a test under tests/desk/gui drives one. What
# the tests of two desk folders share lives in tests/desk/support: no test includes a
# header of another desk test folder.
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

if [ -d tests/desk ]; then
  # Every folder of tests/desk, and below them those that hold code (a folder of
  # expected files is no test folder).
  while IFS= read -r dir; do
    rel="${dir#tests/desk/}"
    case "$rel" in
    access | access/* | support | support/* | bench | */bench | */bench/*) continue ;;
    gui | gui/*) source="desk/$rel" ;;
    *) source="desk/core/$rel" ;;
    esac
    if [ ! -d "$source" ]; then
      echo "desk test folder mirrors no source folder: $dir (no $source)"
      failed=1
    fi
  done < <({
    find tests/desk -mindepth 1 -maxdepth 1 -type d
    find tests/desk -mindepth 2 -type f \( -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt \) -printf '%h\n'
  } | sort -u)

  while IFS= read -r file; do
    echo "desk test outside the feature folders: $file"
    failed=1
  done < <(find tests/desk -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

  window='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]desk/gui/'
  while IFS= read -r file; do
    case "${file#tests/desk/}" in
    access/* | support/* | gui/* | bench/*) continue ;;
    esac
    if grep -qE "$window" "$file"; then
      echo "desk feature test includes a window (its place is under tests/desk/gui): $file"
      failed=1
    fi
  done < <(find tests/desk -mindepth 2 -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

  for folder in $(find tests/desk -mindepth 1 -maxdepth 1 -type d ! -name support -printf '%f\n' | sort); do
    while IFS= read -r file; do
      echo "desk test includes a header of another test folder (shared fixtures live in tests/desk/support): $file"
      failed=1
    done < <(grep -rlE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$folder/" tests/desk --include='*.cpp' --include='*.h' |
      grep -v "^tests/desk/$folder/" | sort)
  done

  if [ -d tests/desk/gui ]; then
    while IFS= read -r file; do
      if ! grep -qE "$window" "$file"; then
        echo "desk window test includes no window (its place is its feature's folder): $file"
        failed=1
      fi
    done < <(find tests/desk/gui -type f -name '*Test.cpp' | sort)
  fi
fi

exit "$failed"
