#!/usr/bin/env bash
# Sets up the machine, builds everything with the sanitizers (ORV_SANITIZE=OFF to skip them), the
# benchmarks included, and runs every test; each benchmark runs once at its smallest size as a test.
# Then builds the fuzz targets with clang and runs each briefly over its seeds (ORV_FUZZ_SMOKE=0
# skips that). ORV_BUILD_DIR names the build folder (default build), ORV_JOBS the parallel jobs
# (default: every core). Each stage prints how long it took, and the end the build folders' size.
set -euo pipefail
cd "$(dirname "$0")"
build=${ORV_BUILD_DIR:-build}
jobs=${ORV_JOBS:-$(nproc)}
export ORV_JOBS=$jobs

# stage NAME COMMAND...: runs the command and prints how long it took, failed or not.
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "test.sh: $name took $((SECONDS - start)) s"
  return "$status"
}

fuzz_build=${ORV_FUZZ_BUILD_DIR:-build-fuzz}
# The build folders' size, printed at the end whether the run passed or not.
sizes() {
  for d in "$build" "$fuzz_build"; do
    if [ -d "$d" ]; then echo "test.sh: $d holds $(du -sh "$d" | cut -f1)"; fi
  done
}
trap sizes EXIT

stage setup ./scripts/setup.sh
stage configure cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_SANITIZE="${ORV_SANITIZE:-ON}" -DORV_BENCH=ON
stage build cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
stage tests ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
if [ "${ORV_FUZZ_SMOKE:-1}" != 0 ]; then stage fuzz ./scripts/fuzz_smoke.sh; fi
