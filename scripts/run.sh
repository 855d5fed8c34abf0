#!/usr/bin/env bash
# usage: scripts/run.sh [quillmere-host options]
#
# Sets up a fresh Debian machine (installing packages as root, or with sudo), builds Quillmere,
# installs its plug-in bundles into ~/.lv2 and ~/.vst3 and its demo sample set into the
# product's sample folder, and renders a demo phrase through the installed VST3 into
# out/demo.wav, at 48 kHz in blocks of 512. These options of quillmere-host are passed on to
# that render: --midi <file.mid>, --tail <seconds>, --bypass <from-to>, --set <Name=value>,
# --state-in <file>, --state-out <file>, --require-samples.
set -euo pipefail

. "$(dirname "$0")/lib/command-line.sh"
script_answer_help "$0" "$@"
# The options are checked here, before anything is installed or built.
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[$i]}" in
    --midi|--tail|--bypass|--set|--state-in|--state-out)
      [ $((i + 1)) -lt ${#args[@]} ] || script_fail "$0" "${args[$i]} needs a value"
      i=$((i + 1)) ;;
    --require-samples) ;;
    -*) script_unknown_option "$0" "${args[$i]}" "--midi, --tail, --bypass, --set, --state-in, --state-out, --require-samples, --help" ;;
    *) script_fail "$0" "unexpected argument '${args[$i]}' (it takes options of quillmere-host)" ;;
  esac
done

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KOBU_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

artefacts="$build/product/Quillmere_artefacts/Release"
mkdir -p "$HOME/.lv2" "$HOME/.vst3" "$root/out"
rm -rf "$HOME/.lv2/Quillmere.lv2" "$HOME/.vst3/Quillmere.vst3"
cp -r "$artefacts/LV2/Quillmere.lv2" "$HOME/.lv2/"
cp -r "$artefacts/VST3/Quillmere.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.lv2/Quillmere.lv2 and $HOME/.vst3/Quillmere.vst3"

# The embedded sample map plays from this monolith; without it the instrument stays silent.
"$build/apps/demoset/quillmere-demoset" install "$build/demoset/DemoSet.ch1"

"$build/apps/host/quillmere-host" --plugin "$HOME/.vst3/Quillmere.vst3" \
    --rate 48000 --block 512 --output "$root/out/demo.wav" "$@"
echo "Rendered $root/out/demo.wav"
