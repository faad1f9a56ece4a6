#!/usr/bin/env bash
# The game as a user gets it: installed under a DESTDIR, and unpacked from the .deb. Each copy is
# started from / (so nothing is found through the current directory or the source tree), plays
# level 1 by its solution and must win; the desktop entry and the metainfo must validate.
# Usage: install_check.sh BUILD_DIR VERSION. Exit 77 (skipped) when the packaging tools are absent.
set -euo pipefail
build=$1
version=$2

for tool in dpkg-deb fakeroot cpack desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pinfish-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Plays level 1 with the copy at ROOT/PREFIX from the root directory, with a fresh data folder.
play_level_1() {
  local root=$1 prefix=$2 what=$3
  local exe="$root$prefix/bin/pinfish" share="$root$prefix/share/pinfish"
  [ -x "$exe" ] || fail "$what: no executable at $exe"
  [ -f "$share/levels/level_001.solution" ] || fail "$what: no level 1 solution under $share"
  ls "$share"/sounds/*.wav >/dev/null 2>&1 || fail "$what: no synthesised sounds under $share/sounds"
  local out
  out=$(cd / && env -u PINFISH_ASSETS -u PINFISH_DATA_DIR "$exe" --headless --level 1 \
          --script "$share/levels/level_001.solution" --data-dir "$work/data-$what" 2>&1) ||
    fail "$what: the game exited with an error: $out"
  echo "$what: $out"
  grep -q "^level 1: won" <<<"$out" || fail "$what: level 1 was not won"
  # A copy that fell back to the source tree would win too: the log names the folder it read.
  grep -qF "assets: $share" "$work/data-$what/pinfish.log" ||
    fail "$what: the game did not read its assets from $share: $(grep 'assets:' "$work/data-$what/pinfish.log")"
  local v
  v=$(cd / && "$exe" --version) || fail "$what: --version failed"
  [ "$v" = "pinfish $version" ] || fail "$what: --version printed \"$v\", not \"pinfish $version\""
}

check_files() {
  local root=$1 prefix=$2 what=$3
  local share="$root$prefix/share"
  desktop-file-validate "$share/applications/com.pinfish.game.desktop" || fail "$what: desktop entry invalid"
  appstreamcli validate --no-net "$share/metainfo/com.pinfish.game.metainfo.xml" ||
    fail "$what: metainfo invalid"
  [ -f "$share/icons/hicolor/scalable/apps/com.pinfish.game.svg" ] || fail "$what: no scalable icon"
  for n in 16 22 24 32 48 64 128 256 512; do
    local png="$share/icons/hicolor/${n}x${n}/apps/com.pinfish.game.png"
    [ -f "$png" ] || fail "$what: no ${n}px icon"
    # The PNG header holds the width and height as big-endian words at bytes 16 and 20.
    local w h
    w=$(od -An -j16 -N4 -tu1 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
    h=$(od -An -j20 -N4 -tu1 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
    [ "$w" = "$n" ] && [ "$h" = "$n" ] || fail "$what: the ${n}px icon is ${w}x${h}"
  done
  local man="$share/man/man6/pinfish.6.gz"
  [ -f "$man" ] || fail "$what: no man page"
  zcat "$man" | grep -qF 'B \-\-version' || fail "$what: the man page does not list --version"
}

# 1. cmake --install into a fresh DESTDIR.
DESTDIR="$work/destdir" cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
play_level_1 "$work/destdir" /usr/local destdir
check_files "$work/destdir" /usr/local destdir

# 2. The package, built into a fresh folder and unpacked without installing it.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/pinfish_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "cpack made no .deb"; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: $(basename "$deb"), Depends: $depends"
# dpkg-shlibdeps names the libraries' packages; without it only the fonts would be listed.
grep -q "libsdl2-2.0-0" <<<"$depends" || fail "the package does not depend on SDL (dpkg-shlibdeps not used?)"
grep -q "fonts-dejavu-core" <<<"$depends" || fail "the package does not depend on its fonts"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
dpkg-deb -x "$deb" "$work/root"
play_level_1 "$work/root" /usr deb
check_files "$work/root" /usr deb
echo "install and package checks passed"
