#!/usr/bin/env bash
# usage: scripts/build.sh [cmake options]
#
# Configures and builds everything into build/ (Release; KOBU_BUILD_DIR names another folder).
# Used by run.sh and test.sh. The options go to cmake's configure step as they are:
# -D<variable>=<value> (or -D <variable>=<value>), -U<variable>, -W<warning option>, --fresh,
# --log-level=<level>. KOBU_JOBS sets the number of compile jobs.
set -euo pipefail

. "$(dirname "$0")/lib/command-line.sh"
script_answer_help "$0" "$@"
expect_value=0
for arg in "$@"; do
  if [ "$expect_value" = 1 ]; then
    expect_value=0
    continue
  fi
  case "$arg" in
    -D|-U) expect_value=1 ;;
    -D?*|-U?*|-W?*|--fresh|--log-level=*) ;;
    -*) script_unknown_option "$0" "$arg" "-D<variable>=<value>, -U<variable>, -W<warning option>, --fresh, --log-level=<level>, --help" ;;
    *) script_fail "$0" "unexpected argument '$arg' (it takes cmake options only)" ;;
  esac
done
if [ "$expect_value" = 1 ]; then
  script_fail "$0" "${*: -1} needs a value"
fi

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
