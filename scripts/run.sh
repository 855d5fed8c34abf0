#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Quillmere, installs its plug-in bundles into ~/.lv2
# and ~/.vst3 and its demo sample set into the product's sample folder, and renders a demo
# phrase through the installed VST3 into out/demo.wav.
set -euo pipefail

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
