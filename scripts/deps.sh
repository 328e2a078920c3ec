#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what Fernscope needs to build, run and test on Debian 12. Run as root.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config dpkg-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libbenchmark-dev
  xvfb xauth imagemagick icoutils
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  qt6-svg-dev qt6-image-formats-plugins desktop-file-utils appstream libvips-tools
  openbox x11-utils libxcb1-dev
  xdg-utils
  fonts-liberation2
  libjpeg62-turbo-dev libpng-dev zlib1g-dev hyperfine
  libspng-dev libwebp-dev libtiff-dev
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
