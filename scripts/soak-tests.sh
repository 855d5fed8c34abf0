#!/usr/bin/env bash
# usage: scripts/soak-tests.sh [number of runs]
#
# Runs the whole built test suite several times in a row (first argument or KOBU_SOAK_RUNS,
# default 3) at twice the cores in parallel, while stress-ng keeps every core busy: a test that
# depends on the machine's speed or on which thread finishes first fails here. Then, still
# under load, every test binary runs whole once in one process, its tests shuffled with a random
# seed that is printed (a test that depends on what another test of the process left behind
# fails here; rerun with the printed seed). Stops at the first failure. Builds only when the
# build folder does not exist yet.
set -euo pipefail

. "$(dirname "$0")/lib/command-line.sh"
script_answer_help "$0" "$@"
case "${1-}" in
  -*) script_unknown_option "$0" "$1" "--help" ;;
esac
if [ $# -gt 1 ]; then
  script_fail "$0" "unexpected argument '$2' (it takes one number of runs)"
fi

runs="${1:-${KOBU_SOAK_RUNS:-3}}"
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  script_fail "$0" "the number of runs is a whole number from 1, not '$runs'"
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KOBU_BUILD_DIR:-$root/build}"
cores="$(nproc)"

command -v stress-ng > /dev/null || script_fail "$0" "stress-ng is missing: run scripts/install-deps.sh"

if [ ! -d "$build" ]; then
  "$root/scripts/build.sh"
fi

# The editor tests open real windows: they run on a virtual display, as in test.sh.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
  display=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")
fi

stress-ng --cpu "$cores" --cpu-load 100 --quiet &
stress_pid=$!

# Ends the load however the script ends: success, a failed run, Ctrl-C or a kill.
stop_load() {
  kill "$stress_pid" 2> /dev/null || true
  wait "$stress_pid" 2> /dev/null || true
}
trap stop_load EXIT
trap 'echo "=== soak interrupted" >&2; exit 130' INT
trap 'echo "=== soak stopped" >&2; exit 143' TERM

passed=0
for ((run = 1; run <= runs; run++)); do
  echo "=== soak run $run of $runs ($cores cores busy, $((2 * cores)) tests in parallel)"

  if ! (cd "$build" && "${display[@]}" ctest --parallel "$((2 * cores))" --timeout 900 --output-on-failure); then
    echo "=== soak run $run of $runs failed; $passed passed before it" >&2
    exit 1
  fi

  passed=$((passed + 1))
done

echo "=== soak: $passed of $runs runs passed"

# Each test binary whole, in one process, in a shuffled order (gtest takes seeds 1 to 99999).
mapfile -t binaries < <(find "$build/tests" -type f -perm -u+x -name '*_tests' | sort)

if [ "${#binaries[@]}" -eq 0 ]; then
  echo "=== soak: no test binaries in $build/tests" >&2
  exit 1
fi

for binary in "${binaries[@]}"; do
  seed=$((RANDOM % 99999 + 1))
  name="${binary#"$build/"}"
  echo "=== soak: $name whole, shuffled with seed $seed"

  if ! (cd "$(dirname "$binary")" && "${display[@]}" "$binary" --gtest_shuffle --gtest_random_seed="$seed" > "$build/soak-whole.log" 2>&1); then
    grep -E '^\[  FAILED  \]' "$build/soak-whole.log" >&2 || tail -n 40 "$build/soak-whole.log" >&2
    echo "=== soak: $name failed run whole with seed $seed (rerun: $binary --gtest_shuffle --gtest_random_seed=$seed)" >&2
    exit 1
  fi
done

echo "=== soak: ${#binaries[@]} test binaries passed run whole and shuffled"
