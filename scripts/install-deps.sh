#!/usr/bin/env bash
# usage: scripts/install-deps.sh [--help]
#
# Installs every build and test dependency from Debian's packages, with apt-get: as root, or
# with sudo. Safe to run repeatedly: packages already present are skipped quickly.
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
  lilv-utils lv2-dev sordi serdi patch xvfb xauth fonts-lato fonts-dejavu-core fonts-oxygen fonts-liberation2 libxml2-utils stress-ng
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
