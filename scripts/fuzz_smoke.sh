#!/usr/bin/env bash
# Builds every libFuzzer target under fuzz/ with clang (AddressSanitizer, UBSan, coverage) and runs
# each over a scratch copy of its seed corpus for a few seconds, so the fuzzers keep building and
# the seeds keep passing. ORV_FUZZ_SECONDS sets the time per target (default 5),
# ORV_FUZZ_BUILD_DIR the build folder (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${ORV_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${ORV_FUZZ_SECONDS:-5}

targets=()
for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DORV_FUZZ=ON -DORV_TESTS=OFF -DORV_SANITIZE=ON &&
       cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"; } >"$scratch/build.log" 2>&1; then
  tail -60 "$scratch/build.log" >&2
  echo "fuzz: the fuzz targets do not build" >&2
  exit 1
fi

failed=0
for t in "${targets[@]}"; do
  name=${t%_fuzz}
  mkdir -p "$scratch/$name"
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$scratch/$name/"; fi
  log="$scratch/$name.log"
  case "$build" in /*) bin="$build/$t" ;; *) bin="$root/$build/$t" ;; esac
  if (cd "$scratch" && "$bin" -max_total_time="$seconds" -print_final_stats=0 \
        "$scratch/$name" >"$log" 2>&1); then
    echo "fuzz: $t $(grep -E '^Done' "$log" | tail -1)"
  else
    echo "fuzz: $t FAILED" >&2
    tail -40 "$log" >&2
    failed=1
  fi
done
exit "$failed"
