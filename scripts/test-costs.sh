#!/usr/bin/env bash
# usage: scripts/test-costs.sh <log file>
#
# Writes tests/costs/<leg>.txt, the expected time of each test of a leg that takes a second or
# more, from the output of a whole run (scripts/test.sh, .ci/run or scripts/ci-time.sh's log):
#
#   scripts/test-costs.sh /tmp/ci-time-abc1234-....log
#
# scripts/test.sh hands a leg's file to CTest as its cost data when the leg's build folder has
# none of its own (a fresh clone, as in CI), so that CTest starts the longest tests first: a
# fresh build folder otherwise runs the tests in the order they were found, and the last few
# long ones keep the phase going with the other cores idle. Only the order changes; every test
# still runs. Rewrite the files when the long tests change.
set -euo pipefail

. "$(dirname "$0")/lib/command-line.sh"
script_answer_help "$0" "$@"
case "${1-}" in
  "") script_fail "$0" "no log file given (usage: scripts/test-costs.sh <log file>)" ;;
  -*) script_unknown_option "$0" "$1" "--help" ;;
esac
if [ $# -gt 1 ]; then
  script_fail "$0" "unexpected argument '$2' (it takes one log file)"
fi
if [ ! -f "$1" ]; then
  script_fail "$0" "can't read the log file '$1'"
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mkdir -p "$root/tests/costs"

awk -v out="$root/tests/costs" '
/^== phase: / {
  leg = ""
  if ($0 ~ /^== phase: release tests /) leg = "release"
  else if ($0 ~ /^== phase: stress tests /) leg = "stress"
  else if ($0 ~ /^== phase: fuzz tests /) leg = "fuzz"
  else if ($0 ~ /^== phase: realtime tests /) leg = "realtime"
  next
}
leg != "" && /Test +#[0-9]+: / && / sec *$/ {
  name = $0
  sub(/.*Test +#[0-9]+: /, "", name)
  sub(/ .*/, "", name)
  seconds = $(NF - 1)
  if (seconds + 0 >= 1.0) cost[leg, name] = seconds
  legs[leg] = 1
}
END {
  for (l in legs) {
    file = out "/" l ".txt"
    printf "" > file
    close(file)
    for (key in cost) {
      split(key, parts, SUBSEP)
      if (parts[1] == l) printf "%s 1 %s\n", parts[2], cost[key] | ("sort -k3,3nr -k1,1 >> " file)
    }
    close("sort -k3,3nr -k1,1 >> " file)
    print "---" >> file
    close(file)
  }
}' "$1"

for f in "$root"/tests/costs/*.txt; do
  echo "$(basename "$f" .txt): $(($(wc -l < "$f") - 1)) tests of a second or more"
done
