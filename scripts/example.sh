#!/usr/bin/env bash
# Sets everything up, builds, and compiles the bundled example.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
mkdir -p "$root/out"
"$root/build/cli/vexmarcc" "$root/examples/demo.pas" "-o$root/out"
