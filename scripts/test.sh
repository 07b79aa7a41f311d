#!/usr/bin/env bash
# Sets everything up, then runs the whole test suite twice: a normal build
# and a build under AddressSanitizer + UndefinedBehaviorSanitizer. The Debian
# package of the normal build is installed into this machine, tried and
# removed again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Everything on, also where the example configured a build of the compiler only.
"$root/scripts/setup.sh" "$root/build" -DVEXMAR_BUILD_IDE=ON -DVEXMAR_BUILD_TESTS=ON -DVEXMAR_BUILD_BENCH=ON
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
"$root/scripts/package.sh" "$root/build"
"$root/packaging/package_test.sh" "$(ls -t "$root"/build/vexmar_*.deb | head -n 1)" "$root"

"$root/scripts/setup.sh" "$root/build-asan" -DVEXMAR_SANITIZE=ON -DVEXMAR_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j"$(nproc)"
# Fuzz smoke run: every fuzz target for 30 seconds (long runs: fuzz/run.sh SECONDS).
VEXMAR_WITH_FUZZ=1 CC=clang-16 CXX=clang++-16 "$root/scripts/setup.sh" "$root/build-fuzz" \
  -DVEXMAR_FUZZ=ON -DVEXMAR_BUILD_IDE=OFF -DVEXMAR_BUILD_TESTS=OFF -DVEXMAR_BUILD_BENCH=OFF
"$root/fuzz/run.sh" 30
echo "all tests passed (normal and sanitizer builds, Debian package, fuzz smoke run)"
