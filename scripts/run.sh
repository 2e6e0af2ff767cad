#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program folder and starts PELORIN.
set -euo pipefail
source "$(dirname "$0")/prepare.sh"
build="$root/build/release"
build_tree "$build" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF
cmake --install "$build"
exec "$build/PELORIN/PELORIN"
