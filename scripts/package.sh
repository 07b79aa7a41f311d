#!/usr/bin/env bash
# Builds the Debian package vexmar_<version>_<arch>.deb into the build
# directory: by default a release build in build-package/ without tests.
# Usage: scripts/package.sh [BUILD_DIR [extra cmake arguments...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  set -- "$root/build-package" -DCMAKE_BUILD_TYPE=Release -DVEXMAR_BUILD_TESTS=OFF -DVEXMAR_BUILD_BENCH=OFF
fi
"$root/scripts/setup.sh" "$@"
cmake --build "$1" --target package
