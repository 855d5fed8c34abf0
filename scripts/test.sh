#!/usr/bin/env bash
# usage: scripts/test.sh [--help]
#
# Sets up a fresh Debian machine, builds everything and runs every test; then the three
# sanitizer legs, each of which builds only the tests it runs (see tests/CMakeLists.txt):
#   stress    threaded stress tests (*Stress*)           under ThreadSanitizer (clang-22)
#   fuzz      tests of damaged input (*Fuzz*)             under AddressSanitizer and UBSan
#             (clang-22), and the plug-in libraries loaded and unloaded (the leg builds them)
#   realtime  tests of the audio path (*Realtime*)        under RealtimeSanitizer (clang-22)
# KOBU_SKIP_TSAN, KOBU_SKIP_ASAN and KOBU_SKIP_RTSAN=1 leave a leg out. KOBU_PRUNE_LEGS=1 (set by
# .ci/run) removes each leg's build folder once its tests have passed, so that the disk holds one
# sanitized build at a time; without it the folders stay for quick rebuilds.
#
# It installs the packages it needs first (scripts/install-deps.sh: as root, or with sudo).
# How long it takes and the disk it needs: README.md, "Running the tests".
set -euo pipefail

. "$(dirname "$0")/lib/command-line.sh"
script_takes_no_arguments "$0" "$@"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KOBU_BUILD_DIR:-$root/build}"
jobs="${KOBU_JOBS:-$(nproc)}"
# Tests run two to a core: many of them wait a part of their time (for a message loop, a timer,
# a thread or a child process), and the suite passes at twice the cores in parallel.
test_jobs="${KOBU_TEST_JOBS:-$(( 2 * jobs ))}"

# A line at the start of each phase, with the time in seconds since the epoch, from which
# scripts/ci-time.sh reads how long each phase took.
phase() {
  echo "== phase: $1 at $(date +%s)"
}

phase dependencies
"$root/scripts/install-deps.sh"
phase "release build"
"$root/scripts/build.sh"

# The editor tests open real windows: they run on a virtual display (and are skipped, saying so,
# where there is none). Every test process is an X client; by default the server resets when its
# last client leaves and drops a client that connects during the reset, which kills that test
# process with SIGPIPE. -noreset keeps one server state for the whole run.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
  display=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")
fi

# seed_costs <leg> <build folder>: a build folder that has not run its tests yet (a fresh clone)
# gets the leg's expected test times (tests/costs/, written by scripts/test-costs.sh), so that
# CTest starts the longest tests first instead of last. A folder's own record, once it has one,
# is kept: CTest updates it after every run.
seed_costs() {
  local costs="$root/tests/costs/$1.txt" record="$2/Testing/Temporary/CTestCostData.txt"
  if [ -f "$costs" ] && [ ! -f "$record" ]; then
    mkdir -p "$(dirname "$record")"
    cp "$costs" "$record"
  fi
}

phase "release tests"
seed_costs release "$build"
(cd "$build" && "${display[@]}" ctest --output-on-failure --parallel "$test_jobs" --timeout 900)

# run_leg <name> <build folder> <environment for the tests> <configure options...>
run_leg() {
  local name="$1" dir="$2" environment="$3"
  shift 3
  echo "== sanitizer leg: $name"
  phase "$name build"
  KOBU_BUILD_DIR="$dir" "$root/scripts/build.sh" -DKOBU_TEST_LEG="$name" \
      -DKOBU_BUILD_PRODUCT=OFF -DKOBU_BUILD_BENCHMARKS=OFF "$@"
  phase "$name tests"
  seed_costs "$name" "$dir"
  (cd "$dir" && env $environment "${display[@]}" \
      ctest --output-on-failure --parallel "$test_jobs" --timeout 900 --no-tests=error)
  if [ "${KOBU_PRUNE_LEGS:-0}" = "1" ]; then
    # The ninja log (every build step's time, read by scripts/ci-time.sh) stays beside it.
    mv "$dir/.ninja_log" "$dir.ninja_log" 2> /dev/null || true
    rm -rf "$dir"
  fi
}

# The two legs below compile with clang, which builds them in less time than GCC takes with
# these sanitizers (the fuzz leg's build 906 seconds of one core instead of 1,513, the stress
# leg's engine 315 instead of 546), their tests running as long or shorter. clang's UBSan also
# checks conversions of floating-point values to integers, which GCC's leaves out. Their
# reports' stacks are symbolised by clang's own llvm-symbolizer.
symbolizer="$(command -v llvm-symbolizer-22 || echo /usr/lib/llvm-22/bin/llvm-symbolizer)"

if [ "${KOBU_SKIP_TSAN:-0}" != "1" ]; then
  CC=clang-22 CXX=clang++-22 run_leg stress "${KOBU_TSAN_BUILD_DIR:-$root/build-tsan}" \
      "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:external_symbolizer_path=$symbolizer" \
      -DKOBU_ENABLE_TSAN=ON
fi

if [ "${KOBU_SKIP_ASAN:-0}" != "1" ]; then
  CC=clang-22 CXX=clang++-22 run_leg fuzz "${KOBU_ASAN_BUILD_DIR:-$root/build-asan}" \
      "ASAN_OPTIONS=detect_leaks=1:external_symbolizer_path=$symbolizer UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:external_symbolizer_path=$symbolizer" \
      -DKOBU_ENABLE_ASAN=ON -DKOBU_BUILD_PRODUCT=ON
fi

if [ "${KOBU_SKIP_RTSAN:-0}" != "1" ]; then
  CC=clang-22 CXX=clang++-22 run_leg realtime "${KOBU_RTSAN_BUILD_DIR:-$root/build-rtsan}" \
      "RTSAN_OPTIONS=halt_on_error=1:external_symbolizer_path=$symbolizer" \
      -DKOBU_ENABLE_RTSAN=ON
fi

phase end
