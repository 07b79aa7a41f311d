#!/usr/bin/env bash
# Sets everything up, builds, compiles the bundled example and draws its map.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
mkdir -p "$root/out"
"$root/build/cli/vexmarcc" "$root/examples/demo.pas" "-o$root/out"
"$root/build/cli/vexmar-iff" map "$root/out/demo.mis" -o "$root/out/demo-map.svg"
