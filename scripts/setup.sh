#!/usr/bin/env bash
# Installs what the build needs (only the packages that are missing) and
# configures + builds the project into the given build directory.
# Usage: scripts/setup.sh BUILD_DIR [extra cmake arguments...]
# VEXMAR_MINIMAL=1 installs only what the console programs need;
# VEXMAR_TARGETS="a b" builds only those targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(g++ cmake ninja-build make zlib1g-dev)
if [ "${VEXMAR_MINIMAL:-0}" != 1 ]; then
  packages+=(libgtest-dev libbenchmark-dev qt6-base-dev libqscintilla2-qt6-dev qt6-qpa-plugins
             xdg-utils xvfb xauth xdotool)
  # Manual pages, the Debian package and the checks of its contents.
  packages+=(scdoc dpkg-dev file shared-mime-info desktop-file-utils bash-completion man-db
             libglib2.0-bin)
  # The language server, and the clients that its tests drive.
  packages+=(nlohmann-json3-dev neovim)
fi
if [ "${VEXMAR_WITH_FUZZ:-0}" = 1 ]; then
  packages+=(clang-16 libclang-rt-16-dev xxd)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node and npm only when the commands are missing: a Node installed from
# elsewhere brings its own npm, which Debian's npm package would conflict with.
if [ "${VEXMAR_MINIMAL:-0}" != 1 ]; then
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
fi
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
targets=()
for t in ${VEXMAR_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
