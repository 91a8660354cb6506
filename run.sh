#!/usr/bin/env bash
# Sets up the machine, builds the runner and the demo in Release, and runs orv-client on the demo:
# the first run performs the update against the runner's loopback server, later runs find it done
# (delete build-release/demo-data to start over). Arguments go to orv-client (see --help).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
build=${ORV_BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE=OFF -DORV_TESTS=OFF \
  >/dev/null
cmake --build "$build" -j "$(nproc)" --target orv-client orv_demo
exec "$build/app/orv-client/orv-client" "$@"
