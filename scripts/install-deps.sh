#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs, only when some are missing.
set -euo pipefail
PKGS=(libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libcairo2-dev libbox2d-dev
      libpugixml-dev libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev libgtest-dev
      libgmock-dev libbenchmark-dev fonts-dejavu-core sqlite3 ninja-build cmake g++ python3
      xvfb xauth libnotify-dev
      # Packaging and its checks: cpack's .deb (dpkg-shlibdeps, file, fakeroot), the desktop entry
      # and metainfo validators, and real key and mouse events in a window under Xvfb.
      dpkg-dev file fakeroot desktop-file-utils appstream xdotool
      # A window manager for the full-screen checks that run with one (tests/app/WindowFitTest.cpp).
      openbox)
# The optional libFuzzer build (fuzz/CMakeLists.txt) needs clang; CI's fuzz runs do not.
if [ "${PINFISH_FUZZ:-0}" = "1" ]; then PKGS+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
