#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only those that are missing.
# Runs as root without prompts; apt-get update runs only when something has to be installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libluajit-5.1-dev libsqlite3-dev sqlite3 zlib1g-dev libcurl4-openssl-dev libasio-dev
  nlohmann-json3-dev libzip-dev libprotobuf-dev protobuf-compiler libssl-dev libpcre2-dev
  libfreetype-dev fonts-dejavu-core fonts-droid-fallback libstb-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev curl unzip clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
