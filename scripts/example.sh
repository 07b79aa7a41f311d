#!/usr/bin/env bash
# The quick first result: installs only what the console programs need,
# builds them and their libraries, compiles the bundled example into out/ and
# draws its map. A build directory that exists already keeps its configuration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
options=()
[ -f "$root/build/CMakeCache.txt" ] ||
  options=(-DVEXMAR_BUILD_IDE=OFF -DVEXMAR_BUILD_TESTS=OFF -DVEXMAR_BUILD_BENCH=OFF)
VEXMAR_MINIMAL=1 VEXMAR_TARGETS="vexmarcc vexmar-iff" "$root/scripts/setup.sh" "$root/build" "${options[@]}"
mkdir -p "$root/out"
"$root/build/cli/vexmarcc" "$root/examples/demo.pas" "-o$root/out"
"$root/build/cli/vexmar-iff" map "$root/out/demo.mis" -o "$root/out/demo-map.svg"
