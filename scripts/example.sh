#!/usr/bin/env bash
# The quick first result: installs only what the console compiler needs,
# builds it and its libraries, and compiles the bundled example into out/.
# A build directory that exists already keeps its configuration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
options=()
[ -f "$root/build/CMakeCache.txt" ] ||
  options=(-DVEXMAR_BUILD_IDE=OFF -DVEXMAR_BUILD_TESTS=OFF -DVEXMAR_BUILD_BENCH=OFF)
VEXMAR_MINIMAL=1 VEXMAR_TARGETS=vexmarcc "$root/scripts/setup.sh" "$root/build" "${options[@]}"
mkdir -p "$root/out"
"$root/build/cli/vexmarcc" "$root/examples/demo.pas" "-o$root/out"
