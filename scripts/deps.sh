#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages a task needs, if any are missing.
#   scripts/deps.sh build|run|test|release|bench|bench-windows
set -euo pipefail

build=(cmake make g++ pkg-config qt6-base-dev libgl-dev libxcb1-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra)
run=(xvfb xauth qt6-wayland)
bench=(libbenchmark-dev python3 python3-matplotlib xvfb xauth openbox x11-utils)
# The Windows benchmarks need no Qt: their list stands alone.
bench_windows=(cmake g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64 wine wine64 xvfb
               fonts-wqy-microhei python3)
# The desktops the tests run the program on, besides openbox, and a screen reader speaking into
# its log.
desktops=(icewm xfwm4 xfce4-panel kwin-x11 kwin-style-breeze mutter orca speech-dispatcher espeak-ng)
release=(dpkg-dev file g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64)
test=(lintian qt6-gtk-platformtheme diffoscope-minimal clang-format googletest libgtest-dev xvfb xauth openbox xdotool x11-utils xclip imagemagick gir1.2-wnck-3.0 python3-gi qt6-wayland weston sway wtype grim dbus at-spi2-core gir1.2-atspi-2.0 python3-pil python3-numpy x11-xserver-utils desktop-file-utils appstream dpkg-dev file fonts-wine locales)

wanted=("${build[@]}")
case "${1:-build}" in
  build) ;;
  run) wanted+=("${run[@]}") ;;
  test) wanted+=("${test[@]}" "${desktops[@]}" "${release[@]}") ;;
  release) wanted+=("${release[@]}") ;;
  bench) wanted+=("${bench[@]}") ;;
  bench-windows) wanted=("${bench_windows[@]}") ;;
  *) echo "usage: $0 build|run|test|release|bench|bench-windows" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Another package manager may hold dpkg's lock for a while: waited for up to 15 minutes.
apt=($sudo apt-get -o DPkg::Lock::Timeout=900)
"${apt[@]}" update -qq || { echo "deps.sh: apt-get update failed" >&2; exit 1; }
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" ||
  { echo "deps.sh: installing ${missing[*]} failed" >&2; exit 1; }
