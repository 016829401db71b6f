#!/usr/bin/env bash
# Installs what Kestrane needs to build, test and run, from Debian's packages: only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  qt6-base-dev libqt6opengl6-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-image-formats-plugins
  qt6-translations-l10n
  libalglib-dev zlib1g-dev libdxflib-dev libxlsxwriter-dev libminizip-dev libfreexl-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libsleef-dev ffmpeg
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  clang libclang-rt-14-dev lld
  locales-all
  xvfb xauth libgl1-mesa-dri libglx-mesa0 fonts-dejavu-core desktop-file-utils
  openbox libxcb1-dev
  shared-mime-info groff
  python3-segyio
  python3-ezdxf
  python3-openpyxl libxml2-utils
  python3-xlwt
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
