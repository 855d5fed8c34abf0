#!/usr/bin/env bash
# The compiler launcher of clang builds (cmake/KobuCompilerSettings.cmake):
#   KobuClangCcache.sh <source folder> <ccache> <compiler> <arguments...>
#
# CMake hands clang the text of a precompiled header as "-Xclang -include -Xclang <path>", with
# the absolute path of the text in the build folder. ccache makes no path relative that follows
# -Xclang and hashes it as it is, so a clone in another folder would find none of the objects:
# the path is made relative to the build folder (the working directory, where clang looks for
# it), in the header's compile and in those of the files that include it alike.
#
# Every compile goes through ccache, except that of a precompiled header (-emit-pch). clang
# writes the absolute paths of the header's files into it and, when a file including it is
# compiled, stops if those files are not where the header says. A header taken from the cache
# in another clone names the first clone's files, which are gone in CI: every object of that
# clone that missed the cache would fail to compile. So the header is compiled here, in every
# build folder, and a checksum of what went into it is written beside it (<header>.pch.sum): its
# compile options and, relative to the source folder, the path and content of every file it
# read, as its dependency file lists them. ccache hashes that checksum in place of the header
# (CCACHE_PCH_EXTSUM), so the objects that include the header are found in the cache by every
# clone, and miss when any of its files or options changed.
set -euo pipefail

source_dir="$1"
ccache="$2"
shift 2

build_dir="$PWD/"
emit_pch=0
output=""
depfile=""
args=()
for arg in "$@"; do
  n=${#args[@]}
  if [ "$n" -ge 3 ] && [ "${args[n-3]}" = -Xclang ] && [ "${args[n-2]}" = -include ] \
     && [ "${args[n-1]}" = -Xclang ] && [ "${arg#"$build_dir"}" != "$arg" ]; then
    arg="${arg#"$build_dir"}"
  fi
  case "$arg" in
    -emit-pch) emit_pch=1 ;;
  esac
  if [ "$n" -ge 1 ]; then
    case "${args[n-1]}" in
      -o) output="$arg" ;;
      -MF) depfile="$arg" ;;
    esac
  fi
  args+=("$arg")
done
set -- "${args[@]}"

if [ "$emit_pch" = 0 ] || [ -z "$output" ] || [ -z "$depfile" ]; then
  exec "$ccache" "$@"
fi

rm -f "$output.sum"
"$@"

# The dependency file: "<output>: <file> <file> \" lines; the paths hold no spaces.
{
  # The source folder with and without its last slash: "-iquote<source folder>" names it bare.
  for arg in "$@"; do
    arg="${arg//"$source_dir"/}"
    printf 'arg %s\n' "${arg//"${source_dir%/}"/}"
  done
  sed -e 's/\\$//' "$depfile" | tr -s ' \t' '\n\n' | sed -e '1d' -e '/^$/d' | sort -u \
    | xargs -r sha256sum | while read -r sum file; do
        printf 'file %s %s\n' "${file//"$source_dir"/}" "$sum"
      done
} | sha256sum | cut -d' ' -f1 > "$output.sum"
