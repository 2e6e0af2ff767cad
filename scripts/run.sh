#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program folder and starts PELORIN.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF
cmake --build "$build" -j"$(nproc)"
cmake --install "$build"
folder="$build/PELORIN"
if [ ! -x "$folder/PELORIN" ]; then
  echo "Cartella del programma pronta in $folder (il programma PELORIN non è ancora disponibile)."
  exit 0
fi
exec "$folder/PELORIN"
