#!/usr/bin/env bash
# Configures and builds everything into build/ (Release). Used by run.sh and test.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KOBU_BUILD_DIR:-$root/build}"
# One compile job per core, but no more than one per 3.5 GiB of memory: the largest unity batch
# of the AddressSanitizer build (64 files) needs that much (3.48 GiB), those of the release build
# 2.3 GiB.
mem_kib="$(awk '/MemAvailable/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)"
mem_jobs=$(( mem_kib / 3670016 ))
default_jobs="$(nproc)"
if [ "$mem_jobs" -ge 1 ] && [ "$mem_jobs" -lt "$default_jobs" ]; then
  default_jobs="$mem_jobs"
fi
jobs="${KOBU_JOBS:-$default_jobs}"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
if command -v ccache >/dev/null; then
  ccache --max-size=8G >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build" --parallel "$jobs"
