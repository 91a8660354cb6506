#!/usr/bin/env bash
# Sets up the machine, builds everything with the sanitizers (ORV_SANITIZE=OFF to skip them), the
# benchmarks included, and runs every test; each benchmark runs once at its smallest size as a test.
# Then builds the fuzz targets with clang and runs each briefly over its seeds (ORV_FUZZ_SMOKE=0
# skips that).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
build=${ORV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE="${ORV_SANITIZE:-ON}" \
  -DORV_BENCH=ON
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
if [ "${ORV_FUZZ_SMOKE:-1}" != 0 ]; then ./scripts/fuzz_smoke.sh; fi
