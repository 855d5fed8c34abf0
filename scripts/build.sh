#!/usr/bin/env bash
# Configures and builds everything into build/ (Release). Used by run.sh and test.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KOBU_BUILD_DIR:-$root/build}"
jobs="${KOBU_JOBS:-$(nproc)}"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
if command -v ccache >/dev/null; then
  ccache --max-size=8G >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build" --parallel "$jobs"
