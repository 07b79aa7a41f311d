#!/usr/bin/env bash
# End-to-end benchmarks: builds vexmarcc, vexmar-iff and the phase benchmarks
# in release mode, then times the programs on generated inputs against public
# tools run in the same session on the same input (bench/e2e.py), and fails
# when a goal is missed.
# Usage: bench/run.sh [--quick]     (--quick: one run per measurement)
#   VEXMAR_BENCH_BUILD  build directory (default build-bench); the generated
#                       inputs are kept in its bench-work/ folder
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${VEXMAR_BENCH_BUILD:-"$root/build-bench"}

# The baselines and the measuring tools come from Debian.
need=()
command -v fpc >/dev/null || need+=(fp-compiler)
command -v xxd >/dev/null || need+=(xxd)
[ -x /usr/bin/time ] || need+=(time)
dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q "install ok installed" || need+=(libbenchmark-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${need[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVEXMAR_BUILD_IDE=OFF -DVEXMAR_BUILD_TESTS=OFF -DVEXMAR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target vexmarcc vexmar-iff vexmar_bench >/dev/null

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores," \
     "$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo), $(uname -sr)"
python3 "$here/e2e.py" "$build" "$build/bench-work" "$@"
