#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test; then builds the test
# suites again with ThreadSanitizer and runs the threaded stress tests (tests named *Stress*),
# and with AddressSanitizer and runs the tests of damaged input (tests named *Fuzz*).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KOBU_BUILD_DIR:-$root/build}"
jobs="${KOBU_JOBS:-$(nproc)}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

# The editor tests open real windows: they run on a virtual display (and are skipped, saying so,
# where there is none).
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
  display=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi

(cd "$build" && "${display[@]}" ctest --output-on-failure --parallel "$jobs" --timeout 900)

if [ "${KOBU_SKIP_TSAN:-0}" != "1" ]; then
  tsan="${KOBU_TSAN_BUILD_DIR:-$root/build-tsan}"
  KOBU_BUILD_DIR="$tsan" "$root/scripts/build.sh" \
      -DKOBU_ENABLE_TSAN=ON -DKOBU_BUILD_PRODUCT=OFF -DKOBU_BUILD_BENCHMARKS=OFF
  (cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
      ctest --output-on-failure --parallel "$jobs" --timeout 900 -R Stress --no-tests=ignore)
fi

if [ "${KOBU_SKIP_ASAN:-0}" != "1" ]; then
  asan="${KOBU_ASAN_BUILD_DIR:-$root/build-asan}"
  KOBU_BUILD_DIR="$asan" "$root/scripts/build.sh" \
      -DKOBU_ENABLE_ASAN=ON -DKOBU_BUILD_PRODUCT=OFF -DKOBU_BUILD_BENCHMARKS=OFF
  (cd "$asan" && ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
      ctest --output-on-failure --parallel "$jobs" --timeout 900 -R Fuzz --no-tests=ignore)
fi
