#!/usr/bin/env bash
# Builds both Windows executables with Debian's mingw-w64 cross compilers, installing what is
# missing first. The 32-bit build is the product; the tests run on both (scripts/test-windows.sh),
# the 32-bit one emulated by qemu-i386, which scripts/wine32-setup.sh installs and prepares.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(cmake g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
          googletest wine wine64 xvfb python3-pefile fonts-wqy-microhei fonts-wine
          openbox xdotool x11-utils)  # the last three for the test under a window manager
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # Another package manager may hold dpkg's lock for a while: waited for up to 15 minutes.
  apt=(apt-get -o DPkg::Lock::Timeout=900)
  "${apt[@]}" update -q ||
    { echo "build-windows.sh: apt-get update failed" >&2; exit 1; }
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}" ||
    { echo "build-windows.sh: installing ${missing[*]} failed" >&2; exit 1; }
fi
for preset in windows-x86 windows-x64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
done
echo "Orvex.exe (32-bit, the product): $PWD/build/windows-x86/src/orvex/Orvex.exe"
echo "Orvex.exe (64-bit, for Wine):    $PWD/build/windows-x64/src/orvex/Orvex.exe"
