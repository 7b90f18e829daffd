#!/usr/bin/env bash
# Installs the build into a fresh prefix with cmake --install and checks what a desktop finds
# there: exactly the expected files, a valid desktop entry and AppStream metadata that agree
# with each other, and icons of the sizes their folders name.
#   install-tree.sh build-dir
set -u
here=$(dirname "$(readlink -f "$0")")
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
passed=0; failed=0
check() {  # name, then a command that must succeed
  local name=$1; shift
  if out=$("$@" 2>&1); then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name"; echo "$out"; fi
}

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; echo "0 passed, 1 failed"; exit 1; }
id=org.orvex.Orvex
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml

check "the installed tree holds exactly the expected files" \
  diff -u "$here/expected-files.txt" <(cd "$prefix" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
check "bin/Orvex is an executable program" \
  bash -c '[ -x "$1" ] && file -b "$1" | grep -q "^ELF .* executable"' _ "$prefix/bin/Orvex"
check "desktop-file-validate" desktop-file-validate "$desktop"
check "appstreamcli validate --no-net" appstreamcli validate --no-net "$metainfo"
check "the desktop entry starts Orvex by name and shows the icon of the same id" \
  bash -c 'grep -qx "Exec=Orvex" "$1" && grep -qx "Icon=$2" "$1" && grep -qx "Name=Orvex" "$1" &&
           grep -qx "Type=Application" "$1" && grep -q "^Categories=.*Utility;" "$1"' _ "$desktop" "$id"
check "the metadata names the id, the desktop entry, the binary and release 1.0.0.0" \
  bash -c 'grep -q "<id>$2</id>" "$1" && grep -q "<launchable type=\"desktop-id\">$2.desktop</launchable>" "$1" &&
           grep -q "<binary>Orvex</binary>" "$1" && grep -q "<release version=\"1.0.0.0\"" "$1" &&
           grep -q "<screenshot type=\"default\">" "$1" && grep -q "<project_license>" "$1" &&
           grep -q "<metadata_license>" "$1"' _ "$metainfo" "$id"
for size in 16 32 48 64 128 256; do
  check "the ${size}x${size} icon is a ${size} by ${size} PNG" \
    bash -c 'file -b "$1" | grep -q "^PNG image data, $2 x $2,"' _ \
    "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" "$size"
done
check "the scalable icon is an SVG" \
  bash -c 'file -b "$1" | grep -q "SVG"' _ "$prefix/share/icons/hicolor/scalable/apps/$id.svg"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
