#!/usr/bin/env bash
# Builds what a release holds into dist/: the Linux package, a zip for each Windows executable
# (the executable without its symbol table, the licence, a short read-me) and SHA256SUMS. One
# commit gives the same bytes in any folder and at any time: every time stamp is the last
# commit's.
#   scripts/release.sh [build-folder]      (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh release
build=$(realpath -m "${1:-build/release}")
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
# The version is written once, in CMakeLists.txt's project() line.
version=$(sed -n 's/^project(Orvex VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt's project() line" >&2; exit 1; }
jobs=$(nproc)
rm -rf dist
mkdir -p dist

echo "== Linux package"
cmake -S . -B "$build/linux" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build/linux" -j"$jobs"
rm -rf "$build/linux/package"
(cd "$build/linux" && cpack -G DEB -B "$build/linux/package" >/dev/null)
cp "$build/linux/package/orvex_${version}_amd64.deb" dist/

# A zip whose bytes depend on the files alone: members in name order, each dated with the
# commit's time and given fixed permissions.
zip_files() {  # zip, then file=name-in-zip ...
  /usr/bin/python3 - "$@" <<'PY'
import os, sys, time, zipfile
out, members = sys.argv[1], [a.split("=", 1) for a in sys.argv[2:]]
when = max(time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6], (1980, 1, 1, 0, 0, 0))
with zipfile.ZipFile(out, "w") as archive:
    for source, name in sorted(members, key=lambda m: m[1]):
        info = zipfile.ZipInfo(name, date_time=when)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0
        info.external_attr = 0
        with open(source, "rb") as f:
            archive.writestr(info, f.read(), compresslevel=9)
PY
}

for target in x86:i686 x64:x86_64; do
  arch=${target%%:*}
  triple=${target##*:}
  echo "== Windows $arch"
  # Built as the tests build it (the windows-* presets), less the tests.
  cmake -S . -B "$build/windows-$arch" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-$triple.cmake" \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
  cmake --build "$build/windows-$arch" --target Orvex -j"$jobs"
  readme=$build/windows-$arch/README.txt
  # With a byte-order mark: Notepad before Windows 10's 2019 update reads a text file without
  # one in the system's code page, and the read-me holds Chinese characters.
  {
    printf '\357\273\277'
    sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" packaging/windows/README.txt.in |
      sed 's/$/\r/'
  } >"$readme"
  sed 's/$/\r/' LICENSE >"$build/windows-$arch/LICENSE.txt"
  # The program without its symbol table (made by the build beside the Orvex.exe that keeps it).
  zip_files "dist/Orvex-$version-windows-$arch.zip" \
    "$build/windows-$arch/src/orvex/stripped/Orvex.exe=Orvex.exe" \
    "$build/windows-$arch/LICENSE.txt=LICENSE.txt" "$readme=README.txt"
done

(cd dist && sha256sum -- *.deb *.zip >SHA256SUMS)
echo "== dist/"
cat dist/SHA256SUMS
