#!/usr/bin/env bash
# usage: scripts/ci-time.sh [--cores LIST] [--ccache DIR] [--log FILE] [--keep] [--verbose]
#
# Times CI: runs .ci/run the way CI does (a fresh clone of the committed HEAD in a temporary
# folder, ../shared copied beside it, CI=true, no standard input), pinned to a few cores with
# taskset and with an empty or a given compiler cache, and prints the wall time of each phase
# that scripts/test.sh marks ("== phase: <name> at <seconds>") as a table.
#
#   scripts/ci-time.sh                          # cold: cores 0,1, an empty temporary cache
#   scripts/ci-time.sh --ccache /tmp/cc         # cold into /tmp/cc (empty or missing) ...
#   scripts/ci-time.sh --ccache /tmp/cc         # ... then warm: the cache of the cold run
#
# Options: --cores LIST (taskset's list, default 0,1), --ccache DIR (kept afterwards; default:
# an empty one inside the temporary folder), --log FILE (the whole output, and beside it the
# ninja log of each build folder; default in $TMPDIR), --keep (leave the clone and its build
# folders), --verbose (stream the whole output).
# Uncommitted changes are not included. Exits with the status of .ci/run.
set -euo pipefail

. "$(dirname "$0")/lib/command-line.sh"
script_answer_help "$0" "$@"

cores="0,1"
ccache_dir=""
log=""
keep=0
verbose=0

# need_value <option> <number of arguments left>: refuses an option without its value.
need_value() {
  [ "$2" -ge 2 ] || script_fail "$0" "$1 needs a value"
}

while [ $# -gt 0 ]; do
  case "$1" in
    --cores) need_value "$1" $#; cores="$2"; shift 2 ;;
    --ccache) need_value "$1" $#; ccache_dir="$2"; shift 2 ;;
    --log) need_value "$1" $#; log="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --verbose) verbose=1; shift ;;
    -*) script_unknown_option "$0" "$1" "--cores, --ccache, --log, --keep, --verbose, --help" ;;
    *) script_fail "$0" "unexpected argument '$1' (it takes options only)" ;;
  esac
done

top="$(git rev-parse --show-toplevel 2>/dev/null)" || script_fail "$0" "not inside the project"
commit="$(git -C "$top" rev-parse HEAD)"
short="$(git -C "$top" rev-parse --short HEAD)"
if [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
  echo "note: uncommitted changes are not included; timing $short" >&2
fi

ncores="$(taskset -c "$cores" nproc 2>/dev/null)" || script_fail "$0" "bad core list '$cores' (taskset's list, such as 0,1 or 2-5)"

avail_gib="$(df -BG --output=avail "${TMPDIR:-/tmp}" | tail -1 | tr -dc 0-9)"
if [ "$avail_gib" -lt 25 ]; then
  echo "note: only ${avail_gib} GiB free in ${TMPDIR:-/tmp}; a run takes about 10 at its peak" >&2
fi

dir="$(mktemp -d "${TMPDIR:-/tmp}/ci-time.XXXXXX")"
[ -n "$log" ] || log="${TMPDIR:-/tmp}/ci-time-$short-$(date +%Y%m%d-%H%M%S).log"
sampler=""

cleanup() {
  [ -z "$sampler" ] || kill "$sampler" 2>/dev/null || true
  if [ "$keep" = 0 ]; then
    chmod -R u+w "$dir" 2>/dev/null || true
    rm -rf "$dir"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "$ccache_dir" ]; then
  ccache_dir="$dir/ccache"
fi
mkdir -p "$ccache_dir"
ccache_dir="$(cd "$ccache_dir" && pwd)"
cache_files="$(find "$ccache_dir" -type f \( -name '*R' -o -name '*M' \) 2>/dev/null | wc -l)"
if [ "$cache_files" -eq 0 ]; then
  cache_state="empty"
else
  cache_state="warm ($cache_files entries, $(du -sh "$ccache_dir" | cut -f1))"
fi
if command -v ccache > /dev/null; then
  CCACHE_DIR="$ccache_dir" ccache --zero-stats > /dev/null
fi

git clone -q "$top" "$dir/project"
git -C "$dir/project" checkout -q --detach "$commit"
if [ -d "$top/../shared" ]; then
  cp -r "$top/../shared" "$dir/shared"
  chmod -R a-w "$dir/shared"
fi

# /proc/stat's busy and total jiffies of a set of cores: "in" the pinned ones, "out" the others.
declare -A pinned=()
for c in $(taskset -c "$cores" sh -c 'grep Cpus_allowed_list /proc/self/status' \
           | awk '{ print $2 }' | tr ',' '\n' \
           | awk -F- '{ if (NF == 2) for (i = $1; i <= $2; i++) print i; else print $1 }'); do
  pinned[$c]=1
done
cpu_times() {
  local in_busy=0 in_total=0 out_busy=0 out_total=0 name user nice sys idle iowait irq softirq steal rest
  while read -r name user nice sys idle iowait irq softirq steal rest; do
    [[ "$name" =~ ^cpu([0-9]+)$ ]] || continue
    local n="${BASH_REMATCH[1]}" busy=$((user + nice + sys + irq + softirq + steal))
    local total=$((busy + idle + iowait))
    if [ -n "${pinned[$n]:-}" ]; then
      in_busy=$((in_busy + busy)); in_total=$((in_total + total))
    else
      out_busy=$((out_busy + busy)); out_total=$((out_total + total))
    fi
  done < /proc/stat
  echo "$in_busy $in_total $out_busy $out_total"
}

# The machine's load average, and the disk space in use where the clone is, once a minute while
# the run lasts.
loads="$dir/loadavg"
disk="$dir/diskuse"
used_kib() { df -k --output=used "$dir" | tail -1 | tr -dc 0-9; }
disk0="$(used_kib)"
( while true; do cut -d' ' -f1 /proc/loadavg >> "$loads"; echo "$(used_kib)" >> "$disk"; sleep 60; done ) &
sampler=$!

echo "ci-time: $short on $(nproc --all) cores, pinned to $cores ($ncores), ccache $cache_state ($ccache_dir)"
echo "ci-time: clone in $dir/project, log in $log"
read -r in_b0 in_t0 out_b0 out_t0 <<< "$(cpu_times)"
start=$(date +%s)
started="$(date -u '+%Y-%m-%d %H:%M UTC')"

# The log exists before tail follows it (tail gives up on a file that is not there yet).
: > "$log"
set +e
(
  cd "$dir/project"
  export CI=true CCACHE_DIR="$ccache_dir"
  exec taskset -c "$cores" bash .ci/run < /dev/null
) > "$log" 2>&1 &
run=$!
if [ "$verbose" = 1 ]; then
  tail -n +1 --pid="$run" -f "$log"
else
  tail -n +1 --pid="$run" -f "$log" | grep --line-buffered '^== phase: '
fi
wait "$run"
rc=$?
set -e
end=$(date +%s)
read -r in_b1 in_t1 out_b1 out_t1 <<< "$(cpu_times)"
cut -d' ' -f1 /proc/loadavg >> "$loads"

pct() { awk -v b="$1" -v t="$2" 'BEGIN { if (t > 0) printf "%d%%", 100 * b / t; else print "?" }'; }
mmss() { printf '%d:%02d' $(( $1 / 60 )) $(( $1 % 60 )); }

# The tests each test phase ran (ctest's "... out of N" after the phase's line), and each build
# folder's ninja log (the time of every build step) kept beside the log; CI removes a leg's
# folder after its tests and leaves its ninja log beside it.
declare -A counts=()
while IFS=$'\t' read -r name n; do
  counts[$name]="$n"
done < <(awk '/^== phase: / { sub(/^== phase: /, ""); sub(/ at [0-9]+$/, ""); phase = $0 }
              / tests failed out of [0-9]+/ { print phase "\t" $NF }' "$log")
for b in build build-tsan build-asan build-rtsan; do
  for f in "$dir/project/$b/.ninja_log" "$dir/project/$b.ninja_log"; do
    if [ -f "$f" ]; then
      cp "$f" "$log.$b.ninja_log"
    fi
  done
done
test_count() {
  echo "${counts[$1]:-}"
}

echo
echo "ci-time: $short ($(git -C "$top" log -1 --format=%cs "$commit")), run $started," \
     "$ncores cores ($cores), ccache $cache_state"
echo
echo "| phase | wall time | tests |"
echo "|---|---|---|"
names=()
times=()
while IFS=$'\t' read -r at name; do
  names+=("$name"); times+=("$at")
done < <(sed -n 's/^== phase: \(.*\) at \([0-9]*\)$/\2\t\1/p' "$log")
for i in "${!names[@]}"; do
  name="${names[$i]}"
  [ "$name" != "end" ] || continue
  if [ $((i + 1)) -lt ${#names[@]} ]; then next="${times[$((i + 1))]}"; else next="$end"; fi
  echo "| $name | $(mmss $(( next - times[i] ))) | $(test_count "$name") |"
done
echo "| **total** | **$(mmss $(( end - start )))** | |"
echo
echo "exit status $rc; pinned cores busy $(pct $((in_b1 - in_b0)) $((in_t1 - in_t0))), the other" \
     "$(( $(nproc --all) - ncores )) cores busy $(pct $((out_b1 - out_b0)) $((out_t1 - out_t0)));" \
     "load average $(sort -n "$loads" | awk '{ v[NR] = $1; s += $1 } END { printf "%.1f (min %.1f, max %.1f)", s / NR, v[1], v[NR] }')"
echo "disk: at most $(sort -n "$disk" | tail -1 | awk -v b="$disk0" '{ printf "%.1f", ($1 - b) / 1048576 }') GiB" \
     "more in use than at the start (sampled once a minute; the clone's and the cache's)"
if command -v ccache > /dev/null; then
  CCACHE_DIR="$ccache_dir" ccache --print-stats 2>/dev/null \
    | awk -F'\t' '$1 == "direct_cache_hit" { d = $2 } $1 == "preprocessed_cache_hit" { p = $2 }
                  $1 == "cache_miss" { m = $2 } $1 == "could_not_use_precompiled_header" { h = $2 }
                  END { printf "ccache: %d hits (%d direct, %d preprocessed), %d misses, %d not cached for a precompiled header\n", d + p, d, p, m, h }'
fi
if [ "$rc" -ne 0 ]; then
  echo
  echo "ci-time: .ci/run failed; the end of its output ($log):"
  tail -n 40 "$log"
fi
exit "$rc"
