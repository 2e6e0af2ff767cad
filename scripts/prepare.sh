# Sourced by run.sh and test.sh: installs what is missing and gives build_tree.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

# Configures the tree into the folder $1 with the CMake options that follow, and builds it.
build_tree() {
  local build=$1
  shift
  cmake -S "$root" -B "$build" "$@"
  cmake --build "$build" -j"$(nproc)"
}
