#!/usr/bin/env bash
# Makes the .deb with cpack, checks its name, fields, dependencies and files, installs it with
# apt-get as a user would, starts the installed Orvex from its desktop entry on an X server
# with a window manager and looks for its main window, then removes the package again.
# Needs root (or sudo without a password): it installs into the system.
#   deb.sh build-dir
set -u
here=$(dirname "$(readlink -f "$0")")
build=$1
work=$(mktemp -d)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo -n"
installed=""
cleanup() {
  [ -n "$installed" ] && "${apt[@]}" remove -y -qq orvex >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
passed=0; failed=0
# Another package manager (an update, another install) may hold dpkg's lock for a while:
# apt-get and dpkg wait up to five minutes for it rather than fail at once.
apt=(env DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300)
check() {  # name, then a command that must succeed
  local name=$1; shift
  if out=$("$@" 2>&1); then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name"; echo "$out"; fi
}
stop() { echo "FAIL: $*"; echo "$passed passed, $((failed + 1)) failed"; exit 1; }

# A run killed half-way leaves its package behind, which would fail every later run: whatever
# is on the system of a package orvex (installed, half-installed, its configuration files) goes.
state=$(dpkg-query -W -f='${db:Status-Status}' orvex 2>/dev/null)
if [ -n "$state" ] && [ "$state" != not-installed ]; then
  echo "deb.sh: a package orvex is on the system already ($state), left by an earlier run; purging it"
  $sudo dpkg --purge orvex >"$work/purge.log" 2>&1 || stop "dpkg --purge orvex: $(cat "$work/purge.log")"
  state=$(dpkg-query -W -f='${db:Status-Status}' orvex 2>/dev/null)
  [ -z "$state" ] || [ "$state" = not-installed ] || stop "orvex is still on the system ($state) after dpkg --purge"
fi

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >cpack.log 2>&1) ||
  stop "cpack -G DEB: $(cat "$work/cpack.log")"
deb=$work/orvex_1.0.0.0_amd64.deb
[ -f "$deb" ] || stop "no $(basename "$deb") in: $(ls "$work")"

field() { dpkg-deb -f "$deb" "$1"; }
check "the package is orvex 1.0.0.0 for amd64" \
  test "$(field Package) $(field Version) $(field Architecture)" = "orvex 1.0.0.0 amd64"
# The libraries the program links to (dpkg-shlibdeps), Qt's and the C++ run-time's with the
# least version they need.
for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
  check "Depends names $library with a version" \
    bash -c '[[ ", $1," == *", $2 (>= "* ]]' _ "$(field Depends)" "$library"
done
check "Depends names libxcb1" bash -c '[[ ", $1," =~ ,\ libxcb1[\ ,] ]]' _ "$(field Depends)"
check "the package has a description, section and maintainer" \
  bash -c '[ -n "$1" ] && [ "$2" = utils ] && [ -n "$3" ]' _ "$(field Description)" "$(field Section)" "$(field Maintainer)"
check "the package holds exactly the installed tree under /usr" \
  diff -u <(sed 's|^|usr/|' "$here/expected-files.txt") \
          <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)
check "usr/bin/Orvex is executable by everyone" \
  bash -c 'dpkg-deb -c "$1" | grep -q "^-rwxr-xr-x .* ./usr/bin/Orvex$"' _ "$deb"

# Debian's own checker: no error and no warning (informational notes are allowed).
check "lintian finds no error and no warning" lintian --fail-on error,warning "$deb"

# apt-get resolves the dependencies from the system's sources, as for any package.
if "${apt[@]}" install -y -qq "$deb" >"$work/apt.log" 2>&1; then
  installed=1
  passed=$((passed + 1))
else
  cat "$work/apt.log"
  stop "apt-get install $(basename "$deb")"
fi
check "dpkg lists the package's files as installed" \
  bash -c 'dpkg -L orvex | grep -qx /usr/bin/Orvex && dpkg -L orvex | grep -qx /usr/share/applications/org.orvex.Orvex.desktop'
check "the installed desktop entry validates" desktop-file-validate /usr/share/applications/org.orvex.Orvex.desktop

# Starts the command of the desktop entry's Exec line, found on PATH as a launcher would.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/org.orvex.Orvex.desktop)
check "the desktop entry's command is the installed Orvex" test "$(command -v "${exec_line%% *}")" = /usr/bin/Orvex
check "the installed Orvex starts from its desktop entry and shows Form1 with its icon" \
  env QT_QPA_PLATFORM=xcb "$here/../x11/with-x11.sh" bash -c '
    $1 & pid=$!
    trap "kill $pid 2>/dev/null" EXIT
    seen="no visible window Form1"
    end=$((SECONDS + 60))
    until [ "$SECONDS" -ge "$end" ]; do
      for id in $(xwininfo -root -tree 2>/dev/null | awk '"'"'$2 == "\"Form1\":" { print $1 }'"'"'); do
        if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
          xprop -id "$id" _NET_WM_ICON | grep -q "Icon (16 x 16)" && exit 0
          seen="Form1 ($id) without a 16x16 icon"
        fi
      done
      kill -0 $pid 2>/dev/null || { echo "Orvex exited before showing Form1 with its icon; last seen: $seen"; exit 1; }
      sleep 0.1
    done
    echo "Form1 with a 16x16 icon did not appear within 60 s; last seen: $seen"; exit 1' _ "$exec_line"

if "${apt[@]}" remove -y -qq orvex >"$work/apt.log" 2>&1 && [ ! -e /usr/bin/Orvex ]; then
  installed=""
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAIL: apt-get remove orvex"; cat "$work/apt.log"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
