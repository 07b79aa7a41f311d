#!/usr/bin/env bash
# Sets everything up, then runs the whole test suite twice: a normal build
# and a build under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"

"$root/scripts/setup.sh" "$root/build-asan" -DVEXMAR_SANITIZE=ON -DVEXMAR_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j"$(nproc)"
echo "all tests passed (normal and sanitizer builds)"
