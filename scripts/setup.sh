#!/usr/bin/env bash
# Installs what the build needs (only the packages that are missing) and
# configures + builds the project into the given build directory.
# Usage: scripts/setup.sh BUILD_DIR [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(g++ cmake ninja-build make zlib1g-dev libgtest-dev libbenchmark-dev
          qt6-base-dev libqscintilla2-qt6-dev xdg-utils xvfb xauth xdotool)
if [ "${VEXMAR_WITH_FUZZ:-0}" = 1 ]; then
  packages+=(clang-16 libclang-rt-16-dev xxd)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
fi

build=${1:-"$root/build"}
shift || true
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
