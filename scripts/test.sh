#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test; then builds the test
# suites again with ThreadSanitizer and runs the threaded stress tests (tests named *Stress*).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KOBU_BUILD_DIR:-$root/build}"
jobs="${KOBU_JOBS:-$(nproc)}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 900)

if [ "${KOBU_SKIP_TSAN:-0}" != "1" ]; then
  tsan="${KOBU_TSAN_BUILD_DIR:-$root/build-tsan}"
  KOBU_BUILD_DIR="$tsan" "$root/scripts/build.sh" \
      -DKOBU_ENABLE_TSAN=ON -DKOBU_BUILD_PRODUCT=OFF -DKOBU_BUILD_BENCHMARKS=OFF
  (cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
      ctest --output-on-failure --parallel "$jobs" --timeout 900 -R Stress --no-tests=ignore)
fi
