#!/usr/bin/env bash
# Makes 32-bit Windows programs runnable under Wine on a machine whose kernel runs no 32-bit
# code: every 32-bit process is emulated in user mode by qemu-i386, every 64-bit one runs
# natively, in one WoW64 prefix.
#
#   scripts/wine32-setup.sh [FOLDER]     (default build/wine32)
#
# FOLDER/bin then holds `wine` and `wineboot` to put first on PATH; scripts/wine-run.sh used
# through them makes WoW64 prefixes (wineboot -i from the 64-bit loader fills syswow64 with
# the 32-bit system) and runs 32-bit programs in them.
#
# What it does, each step with a deadline and a checked status (a failure names its step):
#  1. Enables the i386 architecture (dpkg --add-architecture i386). From then on apt sees the
#     i386 twins of installed amd64 packages (libc6, systemd and others) and upgrades those
#     amd64 packages to the archive's current versions when it installs anything that needs
#     them: multiarch wants both halves of a package at one version.
#  2. Installs qemu-user, the i386 half of Wine's libraries (libwine:i386) of exactly the
#     installed wine64 version, and the i386 X client libraries Wine's X driver loads.
#  3. Unpacks wine32 and wine32-preloader of that version into FOLDER without installing
#     them: installed, wine32 makes /usr/bin/wine pick a 32-bit loader this kernel cannot run.
#  4. Makes FOLDER/usr/lib/wine a loaders' folder: the 32-bit loader, the real preloader
#     (wine-preloader.static), `wine-preloader` as a script that runs it under qemu-i386 (Wine
#     starts a 32-bit process through the preloader beside its own loader), a copy of the
#     64-bit loader wine64, and links to wineserver and to the system's library folders.
#  5. Checks that the 32-bit loader runs under qemu-i386.
# A second run on a prepared machine checks and returns within seconds.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
me=wine32-setup.sh
folder=$(realpath -m "${1:-build/wine32}")
apt_deadline=1200  # one apt-get run, dpkg's lock included (900 s of it)
log=$(mktemp /tmp/orvex-wine32-setup.XXXXXX) || exit 1
trap 'rm -f "$log"' EXIT

. scripts/step.sh
step_me=$me
step_log=$log
step_tail=30

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900)

version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null)
[ -n "$version" ] ||
  { echo "$me: wine64 is not installed (scripts/build-windows.sh installs it)" >&2; exit 1; }

installed() {  # package (with :arch), version or empty for any
  [ "$(dpkg-query -W -f='${Status} ${Version}' "$1" 2>/dev/null)" = \
    "install ok installed ${2:-$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null)}" ]
}

# 1 and 2: the packages.
x_i386=(libx11-6:i386 libxext6:i386 libxcomposite1:i386 libxcursor1:i386 libxfixes3:i386
        libxi6:i386 libxinerama1:i386 libxrandr2:i386 libxrender1:i386)
missing=()
installed qemu-user || missing+=(qemu-user)
installed libwine:i386 "$version" || missing+=("libwine:i386=$version")
for p in "${x_i386[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "$me: enabling i386; apt may now upgrade amd64 packages that have i386 twins"
    step "enabling the i386 architecture (dpkg --add-architecture i386)" 60 \
      "${sudo[@]}" dpkg --add-architecture i386
  fi
  step "apt-get update" "$apt_deadline" "${apt[@]}" update -q
  echo "$me: installing ${missing[*]}"
  step "installing ${missing[*]}" "$apt_deadline" \
    "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

# 3 and 4: the loaders' folder, made anew when it is not of this version.
loaders=$folder/usr/lib/wine
if [ "$(cat "$folder/.version" 2>/dev/null)" != "$version" ]; then
  rm -rf "$folder"
  mkdir -p "$folder/debs" "$loaders" "$folder/bin" || exit 1
  step "downloading wine32 and wine32-preloader $version (apt-get download)" "$apt_deadline" \
    sh -c 'cd "$1" && shift && apt-get download "$@"' sh "$folder/debs" \
    "wine32:i386=$version" "wine32-preloader:i386=$version"
  for deb in "$folder"/debs/*.deb; do
    step "unpacking $(basename "$deb")" 120 dpkg-deb -x "$deb" "$folder/unpacked"
  done
  for f in wine wine-preloader; do
    [ -f "$folder/unpacked/usr/lib/wine/$f" ] ||
      { echo "$me: $f is not where wine32 puts it (usr/lib/wine/$f)" >&2; exit 1; }
  done
  cp "$folder/unpacked/usr/lib/wine/wine" "$loaders/wine" &&
    cp "$folder/unpacked/usr/lib/wine/wine-preloader" "$loaders/wine-preloader.static" &&
    cp /usr/lib/wine/wine64 "$loaders/wine64" &&
    ln -s /usr/lib/wine/wineserver "$loaders/wineserver" &&
    ln -s /usr/lib/i386-linux-gnu "$folder/usr/lib/i386-linux-gnu" &&
    ln -s /usr/lib/x86_64-linux-gnu "$folder/usr/lib/x86_64-linux-gnu" &&
    mkdir -p "$folder/usr/share" && ln -s /usr/share/wine "$folder/usr/share/wine" ||
    { echo "$me: making the loaders' folder $loaders failed" >&2; exit 1; }
  cat >"$loaders/wine-preloader" <<'EOF'
#!/bin/sh
exec qemu-i386 "$(dirname "$0")/wine-preloader.static" "$@"
EOF
  # What scripts/wine-run.sh calls: the 64-bit loader of this folder, which starts 32-bit
  # programs through the 32-bit loader and the emulated preloader beside it.
  for tool in wine wineboot; do
    {
      echo '#!/bin/sh'
      echo "export WINELOADER=$loaders/wine64"
      [ "$tool" = wine ] && echo "exec $loaders/wine64 \"\$@\"" ||
        echo "exec $loaders/wine64 $tool \"\$@\""
    } >"$folder/bin/$tool"
  done
  chmod +x "$loaders/wine-preloader" "$folder/bin/wine" "$folder/bin/wineboot" || exit 1
  rm -rf "$folder/debs" "$folder/unpacked"
  echo "$version" >"$folder/.version"
fi

# 5: the 32-bit loader answers under the emulator.
step "running the 32-bit Wine loader under qemu-i386" 60 \
  qemu-i386 "$loaders/wine-preloader.static" "$loaders/wine" --version
grep -q "wine-" "$log" ||
  { echo "$me: the 32-bit Wine loader gave no version: $(cat "$log")" >&2; exit 1; }
