#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds (default 60), one after another,
# each from its checked-in seed corpus plus what earlier runs found. Fails on
# the first crash, leak, hang (an input that takes longer than the per-input
# timeout), out-of-memory or sanitizer report, and prints the reproducer.
#
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
#   VEXMAR_FUZZ_BUILD  build directory of the fuzz targets (default build-fuzz)
#   FUZZ_TIMEOUT       per-input timeout in seconds (default 10)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
seconds=${1:-60}
shift || true
build=${VEXMAR_FUZZ_BUILD:-"$root/build-fuzz"}
timeout=${FUZZ_TIMEOUT:-10}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$here"/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for target in "${targets[@]}"; do
  bin="$build/fuzz/${target}_fuzz"
  if [ ! -x "$bin" ]; then
    echo "fuzz: $bin is missing (build with -DVEXMAR_FUZZ=ON)" >&2
    exit 2
  fi
  seeds="$here/corpus/$target"
  work="$build/fuzz-work/$target"
  artifacts="$build/fuzz-artifacts/$target"
  mkdir -p "$work" "$artifacts"
  rm -f "$artifacts"/*
  args=(-max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -max_len=65536
        -artifact_prefix="$artifacts/" -print_final_stats=1)
  [ -f "$here/dict/$target.dict" ] && args+=(-dict="$here/dict/$target.dict")
  log="$build/fuzz-work/$target.log"
  echo "fuzz: $target for ${seconds}s"
  start=$(date +%s)
  "$bin" "${args[@]}" "$work" "$seeds" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
  echo "fuzz: $target done in $(( $(date +%s) - start ))s, ${runs:-?} runs, ${cov:-cov: ?}, $(ls "$work" | wc -l) inputs in the corpus"
  if [ $rc -ne 0 ] || ls "$artifacts" | grep -q .; then
    status=1
    echo "fuzz: $target FAILED (exit $rc); report:" >&2
    # The report without libFuzzer's progress lines: the failure text and its stack.
    grep -E -v '^#[0-9]+[[:space:]]|^INFO:|^MS:|^[[:space:]]+#[0-9]+ 0x[0-9a-f]+ in fuzzer::' "$log" | tail -n 60 >&2
    for repro in "$artifacts"/*; do
      [ -f "$repro" ] || continue
      echo "fuzz: reproducer $repro ($(stat -c %s "$repro") bytes); rerun: $bin $repro" >&2
      xxd "$repro" | head -20 >&2
    done
  fi
done
exit $status
