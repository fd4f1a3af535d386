#!/usr/bin/env bash
# Installs what building, running and testing Brivel Saver needs, from
# Debian's packages. As root it installs what is missing; otherwise it
# prints the one apt-get line to run.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config dpkg-dev file
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev libfreetype-dev libfontconfig-dev nlohmann-json3-dev
  libx11-dev xvfb xdotool openbox xserver-xephyr x11-xserver-utils x11-utils x11-xkb-utils util-linux
  libxss-dev libsystemd-dev dbus-daemon dbus-x11 python3-dbusmock xdg-utils
  xscreensaver x11-apps libxml2-utils
  libwayland-dev wayland-protocols libxkbcommon-dev grim swaybg weston
  clang libclang-rt-14-dev llvm
  fonts-liberation fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: these packages are missing; install them as root with:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
