#!/usr/bin/env bash
# Checks of what gets installed, run from CTest:
#   check.sh desktop FILE | metainfo FILE | man FILE
#   check.sh tree BUILD EXPECTED_LIST | deb BUILD | screenshots BINARY SCRIPT
#   check.sh game-alone SOURCE | options BINARY MANPAGE README
set -euo pipefail
export LC_ALL=C

need() {  # need COMMAND PACKAGE
  command -v "$1" >/dev/null || { echo "$1 is missing: install the Debian package $2" >&2; exit 1; }
}
scratch() {
  dir=$(mktemp -d "${TMPDIR:-/tmp}/zt_pkg.XXXXXX")
  trap 'rm -rf "$dir"' EXIT
}

case "$1" in
  desktop)
    need desktop-file-validate desktop-file-utils
    out=$(desktop-file-validate "$2" 2>&1) || { echo "$out"; exit 1; }
    # Hints are not failures, but nothing should need saying.
    [ -z "$out" ] || { echo "$out"; exit 1; }
    ;;
  metainfo)
    need appstreamcli appstream
    appstreamcli validate --no-net --pedantic "$2"
    ;;
  man)
    need groff groff-base
    # groff reports warnings on stderr without failing: any output fails.
    out=$(groff -man -ww -z "$2" 2>&1)
    [ -z "$out" ] || { echo "$out"; exit 1; }
    ;;
  tree)
    build=$2 expected=$3
    scratch
    DESTDIR="$dir/root" cmake --install "$build" --prefix /usr >/dev/null
    actual=$(cd "$dir/root" && find . -mindepth 1 \( -type f -o -type l \) | sort)
    if ! diff -u "$expected" <(echo "$actual"); then
      echo "The installed files differ from $expected (+ is what got installed)." >&2
      exit 1
    fi
    # The program runs from the tree, and every icon has its folder's size.
    version=$("$dir/root/usr/bin/zentrova" --version)
    grep -qx "zentrova [0-9.]*" <<<"$version"
    need file file
    for icon in "$dir"/root/usr/share/icons/hicolor/*/apps/*.png; do
      size=$(basename "$(dirname "$(dirname "$icon")")")
      file "$icon" | grep -q "PNG image data, ${size/x/ x }, 8-bit/color RGBA" ||
        { file "$icon"; echo "$icon is not a ${size} RGBA picture" >&2; exit 1; }
    done
    ;;
  deb)
    build=$2
    need dpkg-deb dpkg
    need dpkg-shlibdeps dpkg-dev
    need lintian lintian
    scratch
    (cd "$dir" && cpack -G DEB -B "$dir" --config "$build/CPackConfig.cmake" >cpack.log) ||
      { cat "$dir/cpack.log"; exit 1; }
    deb=$(ls "$dir"/zentrova_*.deb)
    info=$(dpkg-deb --field "$deb")
    echo "$info"
    grep -qx "Section: games" <<<"$info"
    grep -q "^Depends: .*libsdl2" <<<"$info" || { echo "no dependency on SDL2" >&2; exit 1; }
    grep -q "^Description: .\+" <<<"$info"
    contents=$(dpkg-deb --contents "$deb")
    grep -q " ./usr/games/zentrova$" <<<"$contents"
    grep -q " ./usr/bin/zentrova -> ../games/zentrova$" <<<"$contents"
    # lintian's errors fail; its warnings are shown.
    lintian --fail-on error --no-tag-display-limit "$deb"
    ;;
  game-alone)
    # Configuring the game alone must not look for the test and benchmark
    # libraries at all, so a machine without them can build it.
    source=$2
    scratch
    cmake -S "$source" -B "$dir" -DZT_TESTS=OFF -DZT_BENCH=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
      >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
    targets=$(cmake --build "$dir" --target help)
    grep -q "\.\.\. zentrova$" <<<"$targets"
    if grep -E "\.\.\. (test|bench)_" <<<"$targets"; then
      echo "the game alone still builds tests or benchmarks" >&2
      exit 1
    fi
    ;;
  options)
    # Every option the program's usage names has its entry in the manual page
    # and in the README's table.
    binary=$2 manpage=$3 readme=$4
    usage=$("$binary" --help)
    missing=0
    for option in $(grep -oE '(^|[[ |])--?[a-z][a-z-]*' <<<"$usage" | tr -d '[ |' | sort -u); do
      man_form=${option//-/\\-}
      grep -qF -- "$man_form" "$manpage" || { echo "$manpage: no entry for $option" >&2; missing=1; }
      grep -qF -- "\`$option" "$readme" || { echo "$readme: no row for $option" >&2; missing=1; }
    done
    exit $missing
    ;;
  screenshots)
    binary=$2 script=$3
    need file file
    scratch
    (cd "$dir" && XDG_CONFIG_HOME="$dir/config" "$binary" --headless --script "$script")
    for shot in title play; do
      file "$dir/$shot.png" | grep -q "PNG image data, 640 x 480" ||
        { echo "the script shot no $shot.png" >&2; exit 1; }
    done
    ;;
  *)
    echo "usage: check.sh desktop|metainfo|man|tree|deb|game-alone|options|screenshots ..." >&2
    exit 2
    ;;
esac
