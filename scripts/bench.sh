#!/usr/bin/env bash
# Builds every benchmark in Release, runs each with repetitions (both sides of a comparison in one
# process) and prints one table: operation, ours, yardstick, ratio (medians), goal. The
# comparisons and goals are listed in bench/ratios.txt.
#   ORV_BENCH_REPS    repetitions per benchmark (default 5)
#   ORV_BENCH_DIR     build folder (default build-bench)
#   arguments         only these programs (e.g. download_bench log_stream_bench)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=${ORV_BENCH_DIR:-build-bench}
reps=${ORV_BENCH_REPS:-5}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE=OFF -DORV_BENCH=ON \
  -DORV_TESTS=OFF >/dev/null
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for f in bench/*_bench.cpp; do programs+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$build" -j "${ORV_JOBS:-$(nproc)}" --target bench_table "${programs[@]}"
results="$build/bench-results"
mkdir -p "$results"
for p in "${programs[@]}"; do
  echo "running $p" >&2
  "$build/$p" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_format=console --benchmark_out_format=json --benchmark_out="$results/$p.json" \
    >"$results/$p.txt" 2>&1
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench_table" bench/ratios.txt "$results"
