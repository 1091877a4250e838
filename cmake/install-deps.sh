#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing, and makes a
# comma-decimal locale when there is none. Quiet and quick when everything is present: one
# dpkg query and one locale query, no network.
set -euo pipefail

packages=(
  cmake pkg-config g++ make
  # The linker the build prefers (CMakeLists.txt): it links the suite several times faster.
  lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # Lua 5.1 with its C++ build (lua5.1-c++, cmake/Dependencies.cmake) in the same package.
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
  # The locale sources and localedef, for the comma-decimal locale made below.
  locales
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale whose decimal mark is a comma, for the tests that read and write numbers under one
# (tests/Support/CommaLocale.h looks for it); where none can be made they skip, and say so.
comma_locale() { [[ "$(LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null)" == "," ]]; }
if ! comma_locale; then
  echo "Making the locale de_DE.UTF-8"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || true
  comma_locale ||
    echo "No comma-decimal locale could be made: the tests that read numbers under one will skip"
fi
