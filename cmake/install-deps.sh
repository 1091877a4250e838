#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Quiet and quick when everything is present: one dpkg query, no network.
set -euo pipefail

packages=(
  cmake pkg-config g++ make
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.1-0-dev libphysfs-dev libfreetype-dev libpng-dev zlib1g-dev
  libvorbis-dev libogg-dev libtinyxml-dev libchipmunk-dev libopenal-dev
  libglew-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libsdl2-dev
  xvfb xauth fonts-dejavu-core zip
  # The X11 screenshot and XTest input tools (tools/)
  libx11-dev libxtst-dev
  # The fuzz targets (fuzz/run.sh): clang 14 with libFuzzer and the sanitizer runtimes.
  clang libclang-rt-14-dev
  # The style check (cmake/check-format.sh): Debian 12's clang-format 14.
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
