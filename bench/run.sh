#!/usr/bin/env bash
# End-to-end benchmarks: builds vexmarcc and vexmar-iff in release mode, then
# times them on generated inputs against wc and xxd (bench/e2e.py).
# Usage: bench/run.sh [--quick]     (--quick: one run per measurement)
#   VEXMAR_BENCH_BUILD  build directory (default build-bench); the generated
#                       inputs are kept in its bench-work/ folder
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${VEXMAR_BENCH_BUILD:-"$root/build-bench"}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVEXMAR_BUILD_IDE=OFF -DVEXMAR_BUILD_TESTS=OFF -DVEXMAR_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target vexmarcc vexmar-iff >/dev/null

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores," \
     "$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo), $(uname -sr)"
python3 "$here/e2e.py" "$build/cli" "$build/bench-work" "$@"
