#!/usr/bin/env bash
# Builds every libFuzzer target under fuzz/ with clang (AddressSanitizer, UBSan, coverage) and runs
# each over a scratch copy of its seed corpus for a few seconds, so the fuzzers keep building and
# the seeds keep passing. ORV_FUZZ_SECONDS sets the time per target (default 5),
# ORV_FUZZ_BUILD_DIR the build folder (default build-fuzz), ORV_JOBS the parallel jobs (default:
# every core). Its links share the link pool of the project's build, sized by the machine's memory.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${ORV_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${ORV_FUZZ_SECONDS:-5}

targets=()
for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build_start=$SECONDS
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DORV_FUZZ=ON -DORV_TESTS=OFF -DORV_SANITIZE=ON &&
       cmake --build "$build" -j "${ORV_JOBS:-$(nproc)}" --target "${targets[@]}"; } \
       >"$scratch/build.log" 2>&1; then
  tail -60 "$scratch/build.log" >&2
  echo "fuzz: the fuzz targets do not build" >&2
  exit 1
fi

# The build's own output stays in the scratch log; its compiler warnings are shown.
grep -E -A3 'warning:' "$scratch/build.log" >&2 || true
echo "fuzz: the fuzz targets built in $((SECONDS - build_start)) s"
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
