#!/usr/bin/env bash
# usage: scripts/install-deps.sh [--help]
#
# Installs every build and test dependency from Debian's packages, with apt-get: as root, or
# with sudo; and the code font Source Code Pro, which no Debian package holds, from the npm
# registry with npm (its two OpenType faces and their licence, the SIL Open Font License 1.1,
# go to /usr/local/share/kobu/fonts/source-code-pro, where the build embeds them from). Safe to
# run repeatedly: what is present already is skipped quickly.
set -euo pipefail

. "$(dirname "$0")/lib/command-line.sh"
script_takes_no_arguments "$0" "$@"

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  juce-modules-source juce-tools
  libzstd-dev zstd zlib1g-dev libpng-dev libjpeg-dev libpcre2-dev
  libflac-dev libvorbis-dev libogg-dev
  librlottie-dev nlohmann-json3-dev libeigen3-dev
  libconcurrentqueue-dev libreaderwriterqueue-dev librubberband-dev libsoundtouch-dev libaubio-dev
  libfftw3-dev libzita-convolver-dev libsass-dev libsamplerate0-dev
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
  libfreetype-dev libfontconfig1-dev libasound2-dev libgl-dev libgl1-mesa-dri libcurl4-openssl-dev
  libgtk-3-dev libwebkit2gtk-4.0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcmark-dev
  lilv-utils lv2-dev sordi serdi patch xvfb xauth fonts-lato fonts-dejavu-core fonts-oxygen fonts-liberation2 libxml2-utils stress-ng locales
  clang clang-22 libclang-rt-22-dev llvm-22
  chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Source Code Pro 2.42 (Adobe, SIL Open Font License 1.1), the regular and bold OpenType faces
# with their CFF outlines, from the npm package of that version; the files are checked against
# the digests the build was made with.
code_font_version=2.42.0
code_font_dir=/usr/local/share/kobu/fonts/source-code-pro
code_font_files="SourceCodePro-Regular.otf:9f9664e2edf6f045c11e774f9bd0be6993971f2544a39061a5ce478b96b051f8
SourceCodePro-Bold.otf:6f5a4a46a99ad1b92a8675e98f148272c8d2476fc0eb067247dd5eea6a3ad84c
LICENSE.md:7c940e28a5388e9bba866cf0e408edda45fe0899ba98665b8f6ab31dc5e4b8ff"

code_font_present() {
  for entry in $code_font_files; do
    [ "$(sha256sum "$code_font_dir/${entry%%:*}" 2>/dev/null | cut -d ' ' -f 1)" = "${entry#*:}" ] || return 1
  done
}

if ! code_font_present; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  if ! command -v npm > /dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get install -y -qq --no-install-recommends npm
  fi
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && npm pack --silent "source-code-pro@$code_font_version" > /dev/null)
  tar -xzf "$work/source-code-pro-$code_font_version.tgz" -C "$work" \
    package/OTF/SourceCodePro-Regular.otf package/OTF/SourceCodePro-Bold.otf package/LICENSE.md
  $SUDO install -d "$code_font_dir"
  $SUDO install -m 644 "$work/package/OTF/SourceCodePro-Regular.otf" "$work/package/OTF/SourceCodePro-Bold.otf" \
    "$work/package/LICENSE.md" "$code_font_dir/"
  code_font_present || { echo "install-deps.sh: the Source Code Pro files from npm are not the expected ones" >&2; exit 1; }
fi
