# The command line of the scripts in scripts/: each sources this file and reads its arguments
# before it runs anything else, so that --help and a mistyped option start nothing (no
# package manager, no build). Sourced, never run; POSIX sh, for the scripts in sh and in bash.
#
#   . "$(dirname "$0")/lib/command-line.sh"
#   script_answer_help "$0" "$@"                      # --help or -h anywhere: the help, exit 0
#   case "$1" in -*) script_unknown_option "$0" "$1" "--check, --help" ;; esac
#   script_takes_no_arguments "$0" "$@"               # or all of it, for a script without any
#
# A script's help is the comment at its top, from its "usage:" line to the first line that is
# no comment, printed on stdout. Its errors are one line on stderr that starts with its name,
# and end it with exit code 2.

# script_help <script>: prints the script's help.
script_help() {
  sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$1"
}

# script_answer_help <script> <arguments...>: prints the help and exits with 0 when any
# argument is --help or -h.
script_answer_help() {
  script_answer_help_script="$1"
  shift
  for script_answer_help_arg in "$@"; do
    case "$script_answer_help_arg" in
      -h|--help) script_help "$script_answer_help_script"; exit 0 ;;
    esac
  done
}

# script_takes_no_arguments <script> <arguments...>: answers --help, and refuses any other
# argument, for a script that takes none.
script_takes_no_arguments() {
  script_takes_no_arguments_script="$1"
  shift
  script_answer_help "$script_takes_no_arguments_script" "$@"
  case "${1-}" in
    "") ;;
    -*) script_unknown_option "$script_takes_no_arguments_script" "$1" "--help" ;;
    *) script_fail "$script_takes_no_arguments_script" "unexpected argument '$1' (it takes none)" ;;
  esac
}

# script_fail <script> <message>: the script's one-line error, exit code 2.
script_fail() {
  printf '%s: %s\n' "$(basename "$1")" "$2" >&2
  exit 2
}

# script_unknown_option <script> <option> <the valid options>: refuses an option.
script_unknown_option() {
  script_fail "$1" "unknown option '$2' (valid: $3)"
}
