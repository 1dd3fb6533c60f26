#!/usr/bin/env bash
# The Windows program, cross-built with MinGW-w64 and run under Wine on a
# virtual X display, beside the Linux program:
# - it stands alone (no DLL beside it but the system's) and answers
#   --version, --help, an unknown option and a missing script from a console
#   with the Linux program's words and exit codes;
# - headless, the same scripts give the same trace, sound, shots, recording
#   and settings record (which it keeps in the registry), and a run recorded
#   on either system plays on the other;
# - in a window: the title as the X server shows it is the headless shot of
#   it, a game played with X input leaves a trace, Alt+Enter goes full screen
#   and back, Preferences opens and closes from the keyboard, and at the end
#   the registry holds the 1278-byte record.
# Skipped (77) where MinGW-w64, Wine, Xvfb or xdotool is missing.
# Usage: windows_program.sh ZENTROVA RESCOMP SOURCE WORK
name=windows_program
for tool in x86_64-w64-mingw32-g++-posix wine Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$name: skipped: $tool is missing"; exit 77; }
done
. "$(dirname "$0")/x_test_session.sh"
rescomp=$2 source=$3 work=$4
pixels="python3 $source/tests/support/x_pixels.py"

# The program, as `make windows` builds it.
mkdir -p "$work"
cmake -S "$source" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DZT_RESCOMP="$rescomp" -DZT_WERROR=ON >"$tmp/build.log" 2>&1 ||
  fail "the Windows build does not configure"
cmake --build "$work/build" -j "$(nproc)" >>"$tmp/build.log" 2>&1 || fail "the Windows program does not build"
exe="$work/build/zentrova.exe"
zip=$(ls "$work"/build/zentrova-*-windows-x64.zip 2>/dev/null)
[ -n "$zip" ] || fail "no zip was packed"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name/ {print tolower($3)}' |
  grep -vE '^(kernel32|user32|gdi32|advapi32|shell32|ole32|winmm|msvcrt|comdlg32|imm32|version)\.dll$|^api-ms-win-' || true)
[ -z "$dlls" ] || fail "the program needs DLLs that Windows does not have: $dlls"
python3 - "$zip" <<'PY' || fail "the zip does not hold the program, the README and the licence"
import sys, zipfile
names = {n.split('/', 1)[-1] for n in zipfile.ZipFile(sys.argv[1]).namelist()}
sys.exit(0 if {'zentrova.exe', 'README.md', 'LICENCE.txt'} <= names else 1)
PY

start_x
# One prefix for the whole run; no sound card here, and no prompt for the
# runtimes Wine would offer to download.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv="
wineboot -i >"$tmp/wineboot.log" 2>&1 || fail "Wine did not make its prefix"
win() { wine "$exe" "$@"; }
key='HKCU\Software\Shareware\Zentrova\1.2'
registry_clear() { wine reg delete 'HKCU\Software\Shareware\Zentrova' /f >/dev/null 2>&1 || true; }
# The record's bytes in the registry, as upper-case hex.
registry_data() {
  wine reg query "$key" /v Data 2>/dev/null | tr -d '\r' | awk '$2 == "REG_BINARY" {print $3}'
}
hex() { od -An -tx1 -v "$1" | tr -d ' \n' | tr a-f A-F; }

# --- From a console.
out=$(win --version 2>&1); rc=$?
[ $rc -eq 0 ] && [ "$(printf '%s' "$out" | tr -d '\r')" = "$("$bin" --version)" ] ||
  fail "--version: status $rc, said '$out'"
win --help >"$tmp/help.out" 2>&1 || fail "--help: status $?"
grep -q '^usage: zentrova' "$tmp/help.out" || fail "--help printed no usage"
win --bogus >/dev/null 2>"$tmp/bogus.err"; rc=$?
[ $rc -eq 2 ] && grep -q 'unknown option --bogus' "$tmp/bogus.err" || fail "an unknown option: status $rc"
win --headless --script "$tmp/nowhere.txt" >/dev/null 2>"$tmp/missing.err"; rc=$?
[ $rc -eq 2 ] && grep -q 'cannot read' "$tmp/missing.err" || fail "a missing script: status $rc"

# --- Headless: the same script, the same bytes out.
cp "$source/bench/demos/long_game.script" "$tmp/long.txt"
cp "$source/packaging/screenshots.txt" "$tmp/shots.txt"
cat >"$tmp/prefs.txt" <<'SCRIPT'
# PREFERENCES, then keyboard control, the Firebird and J, L, K as the keys;
# OK; a game steered with L and fired with K; a name for the Hall of Fame.
1000 mouse move 235 470
1030 mouse down
1090 mouse up
1500 dialog select 1041 1
1600 dialog click 1003
1700 dialog click 1009
2000 key down J
2050 key up J
2200 key down L
2250 key up L
2400 key down K
2450 key up K
3000 dialog click 1006
3500 shot prefs.png
4000 key down SHIFT
4020 key down SPACE
4100 key up SPACE
4120 key up SHIFT
6000 key down L
7000 key up L
7100 key down K
7150 key up K
9000 shot game.png
9100 close
SCRIPT
for s in long shots prefs; do
  mkdir -p "$tmp/lin-$s/config" "$tmp/win-$s"
  (cd "$tmp/lin-$s" && XDG_CONFIG_HOME="$PWD/config" "$bin" --headless --script "../$s.txt" \
     --trace t.jsonl --audio-out a.wav --record r.zrp >out.log 2>&1) || fail "$s: the Linux run failed"
  registry_clear
  (cd "$tmp/win-$s" && win --headless --script "../$s.txt" --trace t.jsonl --audio-out a.wav \
     --record r.zrp >out.log 2>&1) || fail "$s: the Windows run ended with status $?"
  for f in t.jsonl a.wav r.zrp $(cd "$tmp/lin-$s" && ls *.png 2>/dev/null); do
    cmp -s "$tmp/lin-$s/$f" "$tmp/win-$s/$f" || fail "$s: $f differs"
  done
  record="$tmp/lin-$s/config/zentrova/Software/Shareware/Zentrova/1.2/Data"
  [ "$(registry_data)" = "$(hex "$record")" ] || fail "$s: the registry's record differs from the file's"
done

# A run recorded on one system plays on the other.
(cd "$tmp/win-long" && win --headless --play ../lin-long/r.zrp --trace played.jsonl >play.log 2>&1) ||
  fail "the Linux recording does not play on Windows (status $?)"
cmp -s "$tmp/win-long/played.jsonl" "$tmp/lin-long/t.jsonl" || fail "the Linux recording plays another game on Windows"
(cd "$tmp/lin-long" && "$bin" --headless --play ../win-prefs/r.zrp >play.log 2>&1) ||
  fail "the Windows recording does not play on Linux (status $?)"

# --- In a window, under a window manager where there is one.
registry_clear
echo "1500 shot $tmp/title.png" >"$tmp/ref.txt"
XDG_CONFIG_HOME="$tmp/ref" "$bin" --headless --script "$tmp/ref.txt" >/dev/null 2>&1 || fail "no headless title"
if command -v openbox >/dev/null; then
  openbox >"$tmp/openbox.log" 2>&1 &
  sleep 1
fi
win --window --scale 1 --trace "$tmp/live.jsonl" >"$tmp/game.log" 2>&1 &
gpid=$!
wait_window
sleep 2
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5
geometry() { xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'; }
read -r wx wy ww wh <<<"$(geometry)"
[ "$ww" = 640 ] && [ "$wh" = 480 ] || fail "the window is ${ww}x$wh, not 640x480"
$pixels grab "$wx" "$wy" 640 480 "$tmp/shown.png"
$pixels same "$tmp/shown.png" "$tmp/title.png" >"$tmp/same.log" || fail "the window does not show the title frame: $(cat "$tmp/same.log")"

# A game with the mouse: SHIFT+SPACE, the ship follows the pointer, clicks fire.
xdotool key shift+space
sleep 2.5
for x in 200 450 320; do
  xdotool mousemove "$((wx + x))" "$((wy + 400))" click 1
  sleep 0.4
done
sleep 1
grep -q '"lasers":[1-9]' "$tmp/live.jsonl" 2>/dev/null || fail "no laser in the window's trace"
xdotool key Escape; sleep 0.5; xdotool key Escape; sleep 1.5

# Alt+Enter: the whole screen, then the window again.
xdotool key alt+Return; sleep 1.5
read -r fx fy fw fh <<<"$(geometry)"
[ "$fw" = 1280 ] && [ "$fh" = 1024 ] || fail "Alt+Enter gave ${fw}x$fh, not the whole screen"
xdotool key alt+Return; sleep 1.5
read -r wx wy ww wh <<<"$(geometry)"
[ "$ww" = 640 ] && [ "$wh" = 480 ] || fail "the second Alt+Enter gave ${ww}x$wh, not the window"

# Preferences from the menu bar; Enter presses its default button, OK.
xdotool mousemove "$((wx + 235))" "$((wy + 470))" click 1
sleep 1.5
xdotool search --name '^Preferences$' >/dev/null || fail "Preferences did not open"
xdotool key Tab key Return
sleep 1
xdotool search --name '^Preferences$' >/dev/null && fail "Enter did not close Preferences"

# Alt+F4 closes the program; the record is in the registry.
xdotool windowfocus "$win" 2>/dev/null; xdotool key alt+F4
for _ in $(seq 1 100); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$gpid" 2>/dev/null && fail "the program did not close"
wait "$gpid"; status=$?; gpid=""
[ "$status" -eq 0 ] || fail "the window's run ended with status $status"
data=$(registry_data)
[ "${#data}" -eq $((1278 * 2)) ] || fail "the registry holds $((${#data} / 2)) bytes, not 1278"
echo "$name: passed"
