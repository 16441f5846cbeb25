#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages the build and the tests need. This is the one
# list of system packages; it is cheap when everything is already there.
# With --fuzz it also installs what scripts/fuzz.sh builds with (clang and
# its libFuzzer runtime); make run and make test do not need those.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # window, GL context, input (the platform layer)
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev libegl-mesa0 libglu1-mesa-dev
  # setup dialog
  libimgui-dev libstb-dev
  # pictures, screenshots
  libpng-dev zlib1g-dev libjpeg62-turbo-dev
  # scenes and music
  lib3ds-dev libopenmpt-dev
  # video export: H.264 (x264 inside Debian's libavcodec), AAC, MP4 and
  # Matroska, pixel-format conversion
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  # real scene files the 3DS reader is tested on
  assimp-testmodels
  # a real X server and keyboard for the window tests, the screen read
  # back (ffmpeg's x11grab) and looked at (python3)
  xvfb xauth xdotool ffmpeg python3
  # installing and packaging: the Debian package's library dependencies,
  # the validators of the desktop entry and AppStream metadata, the manual
  # page reader, the package checker
  dpkg-dev desktop-file-utils appstream man-db groff-base lintian
  # the 3D editor whose exporter add-on (tools/blender) the tests run headless
  blender
)

if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
