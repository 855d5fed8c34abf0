#!/usr/bin/env bash
# usage: scripts/include-matrix.sh [--check] [src folder]
#
# Prints how often the files of each top-level folder of src/ include the files of the others,
# as a matrix: a row for the including folder, a column for the included one. The GUI layer
# (src/ui and every ui/ subfolder of an engine folder) has rows of its own, "ui" and
# "<folder>/ui", so that the matrix shows what sits above what.
#
#   scripts/include-matrix.sh [src folder]           the matrix
#   scripts/include-matrix.sh --check [src folder]   also exits 1, naming each include, when a
#                                                    file outside the GUI layer includes src/ui
#
# Includes resolve as the compiler finds them: beside the including file first, then from src/.
set -euo pipefail

. "$(dirname "$0")/lib/command-line.sh"
script_answer_help "$0" "$@"

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
case "${1-}" in
  -*) script_unknown_option "$0" "$1" "--check, --help" ;;
esac
if [ $# -gt 1 ]; then
  script_fail "$0" "unexpected argument '$2' (it takes one src folder)"
fi
if [ $# -eq 1 ] && [ ! -d "$1" ]; then
  script_fail "$0" "no such folder '$1'"
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="$(cd "${1:-$root/src}" && pwd)"
cd "$src"

# Every file of src/ once ("F <path>"), then every include line ("I <path> <include>").
{
  find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \) \
      | sed 's#^\./##' | sort | sed 's#^#F #'
  find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \) -print0 \
      | xargs -0 grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' 2>/dev/null \
      | sed -E 's#^\./##; s#^([^:]+):[[:space:]]*\#[[:space:]]*include[[:space:]]*"([^"]+)".*#I \1 \2#'
} | awk -v check="$check" '
function normalise(path,    n, parts, out, i, k) {
  n = split(path, parts, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") { if (k > 0) k--; else return ""; continue }
    out[++k] = parts[i]
  }
  path = ""
  for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
  return path
}
function folder_of(path,    i) {
  i = match(path, /\/[^\/]*$/)
  return i ? substr(path, 1, i - 1) : ""
}
function top_of(path) {
  return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : ""
}
# The row of a file: its top-level folder, or "<top>/ui" for a ui/ subfolder of another folder.
function row_of(path,    top) {
  top = top_of(path)
  if (top == "ui") return "ui"
  if (path ~ /\/ui\//) return top "/ui"
  return top
}
function is_gui(path) { return path ~ /^ui\// || path ~ /\/ui\// }
$1 == "F" { exists[$2] = 1; next }
$1 == "I" {
  file = $2; inc = $3
  target = ""
  beside = normalise(folder_of(file) "/" inc)
  if (folder_of(file) != "" && (beside in exists)) target = beside
  else if (normalise(inc) in exists) target = normalise(inc)
  if (target == "") next
  from = row_of(file); to = top_of(target)
  if (from == "" || to == "") next
  if (top_of(file) == to && !is_gui(file)) next
  if (from == to) next
  count[from SUBSEP to]++
  rows[from] = 1; cols[to] = 1
  if (to == "ui" && !is_gui(file)) bad[++nbad] = file " includes \"" inc "\""
}
END {
  nr = 0; for (r in rows) names_r[++nr] = r
  nc = 0; for (c in cols) names_c[++nc] = c
  # Sort both lists alphabetically (plain insertion sort: a few dozen names).
  for (i = 2; i <= nr; i++) { v = names_r[i]; for (j = i - 1; j >= 1 && names_r[j] > v; j--) names_r[j + 1] = names_r[j]; names_r[j + 1] = v }
  for (i = 2; i <= nc; i++) { v = names_c[i]; for (j = i - 1; j >= 1 && names_c[j] > v; j--) names_c[j + 1] = names_c[j]; names_c[j + 1] = v }
  printf "%-18s", "includes ->"
  for (j = 1; j <= nc; j++) printf " %11s", names_c[j]
  printf "\n"
  for (i = 1; i <= nr; i++) {
    printf "%-18s", names_r[i]
    for (j = 1; j <= nc; j++) {
      k = names_r[i] SUBSEP names_c[j]
      printf " %11s", (k in count) ? count[k] : "."
    }
    printf "\n"
  }
  if (nbad > 0) {
    printf "\nFiles outside the GUI layer that include src/ui:\n"
    for (i = 1; i <= nbad; i++) printf "  %s\n", bad[i]
    if (check) exit 1
  } else {
    printf "\nNothing outside the GUI layer includes src/ui.\n"
  }
}'
