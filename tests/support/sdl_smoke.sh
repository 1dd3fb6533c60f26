#!/usr/bin/env bash
# Smoke test of the SDL backend on a virtual X display:
#  1. the backend's live tests (window, palette, stretched mode, pointer,
#     close request, sound on the dummy driver, waits that end on signals,
#     gamepads), again with every frame through OpenGL on a window SDL made
#     for it (as where X images cannot be had), and the game's joystick
#     service over the backend;
#  2. the real program: it opens, presents frames, ends with status 0 when
#     asked to close by SIGTERM, and what it showed is not blank;
#  3. the program's ends: no display, --max-frames on the title screen,
#     SIGHUP, the X server going away (the record is saved each time);
#  4. under a real window manager (openbox): the live window-manager tests,
#     and a sequence of mode switches that once ended the program.
# Usage: sdl_smoke.sh ZENTROVA TEST_PLATFORM TEST_GAME
set -u
bin=$1
tests=$2
game_tests=$3

tmp=$(mktemp -d)
xpid=""
wmpid=""
x2pid=""
cleanup() {
  for p in "$wmpid" "$x2pid" "$xpid"; do
    if [ -n "$p" ]; then
      kill "$p" 2>/dev/null
      wait "$p" 2>/dev/null
    fi
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

export SDL_AUDIODRIVER=dummy
# Without an X server SDL would quietly pick its offscreen driver, and these
# tests would pass without ever having shown a window.
export SDL_VIDEODRIVER=x11
# Under the sanitizer build: the system's GL driver and D-Bus leak a few
# blocks at exit, from modules already unloaded, so no suppression can name
# them. Leaks of the program's own code are caught by the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export XDG_CONFIG_HOME="$tmp/config"
export XDG_CACHE_HOME="$tmp/cache"
# The live tests' screenshots: private to this run, other runs may be busy.
export TMPDIR="$tmp"
mkdir -m 700 "$tmp/run"
export XDG_RUNTIME_DIR="$tmp/run"

fail() {
  echo "sdl_smoke: $*" >&2
  exit 1
}

# Starts an X server that picks a free display number itself and reports it
# once it takes connections, so other X servers on the machine are no
# concern; sets started_pid and started_display. -noreset: the live tests
# start and stop SDL one test after the other, and an X server resets
# whenever its last client leaves; a test that connects during the reset is
# refused.
start_x() {
  local name=$1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$tmp/$name.display" 2>"$tmp/$name.log" &
  started_pid=$!
  for _ in $(seq 1 600); do
    grep -q . "$tmp/$name.display" 2>/dev/null && break
    kill -0 "$started_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q . "$tmp/$name.display" 2>/dev/null; then
    cat "$tmp/$name.log" >&2
    fail "the X server did not start"
  fi
  started_display=":$(head -n 1 "$tmp/$name.display")"
}

# Waits up to a minute for a process to end; its status in ended_status.
wait_end() {
  local pid=$1
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid"
    fail "$2: the program did not end within a minute"
  fi
  wait "$pid"
  ended_status=$?
}

# Waits until the program has presented (its screenshot is written).
wait_present() {
  local pid=$1 shot=$2
  for _ in $(seq 1 1200); do
    [ -s "$shot" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "$3: the program presented no frame"
}

records() { find "$XDG_CONFIG_HOME/zentrova/Software" -name Data 2>/dev/null; }

start_x main
xpid=$started_pid
export DISPLAY=$started_display
echo "sdl_smoke: X server on $DISPLAY"

echo "== live backend tests"
if ! ZT_SDL_LIVE=1 timeout 240 "$tests" --gtest_filter='SdlLive*:-SdlLiveWm*'; then
  echo "sdl_smoke: live backend tests failed" >&2
  exit 1
fi
echo "== live backend tests, every frame through OpenGL"
if ! ZT_SDL_LIVE=1 ZT_SDL_PRESENT=gl timeout 240 "$tests" --gtest_filter='SdlLive*:-SdlLiveWm*'; then
  echo "sdl_smoke: live backend tests through OpenGL failed" >&2
  exit 1
fi
if ! ZT_SDL_LIVE=1 timeout 120 "$game_tests" --gtest_filter='SdlLive*'; then
  echo "sdl_smoke: live game tests failed" >&2
  exit 1
fi

echo "== the program"
shot="$tmp/shot.png"
# The screenshot is taken at the first present and again, of what the window
# shows then, when the window closes. The program must still be running a
# moment after its first present, and end with status 0 when SIGTERM asks it
# to close.
ZT_SDL_SCREENSHOT="$shot" "$bin" &
pid=$!
for _ in $(seq 1 1200); do
  [ -s "$shot" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "sdl_smoke: the program ended by itself with status $?" >&2
  exit 1
fi
if ! ZT_SDL_SCREEN_CHECK=1 "$tests" --gtest_filter='SdlSmokeScreen*'; then
  kill -KILL "$pid"
  exit 1
fi
kill -TERM "$pid"
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "sdl_smoke: the program did not close within a minute of SIGTERM" >&2
  kill -KILL "$pid"
  exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  echo "sdl_smoke: the program ended with status $status" >&2
  exit 1
fi
if [ ! -s "$shot" ]; then
  echo "sdl_smoke: the program presented no frame" >&2
  exit 1
fi
ZT_SDL_SHOT_CHECK="$shot" "$tests" --gtest_filter='SdlSmokeShot*' || exit 1
if [ -n "${ZT_SMOKE_KEEP_SHOT:-}" ]; then cp "$shot" "$ZT_SMOKE_KEEP_SHOT"; fi

echo "== no display"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$bin" \
  >"$tmp/nodisplay.out" 2>"$tmp/nodisplay.err"
status=$?
cat "$tmp/nodisplay.err"
[ "$status" -eq 1 ] || fail "without a display the program ended with status $status, not 1"
grep -q "no display could be opened" "$tmp/nodisplay.err" ||
  fail "without a display the program did not say so"

echo "== --max-frames on the title screen"
# 120 frames are two seconds; the title screen presents nothing meanwhile.
start=$(date +%s)
timeout 60 "$bin" --max-frames 120
status=$?
[ "$status" -eq 0 ] || fail "--max-frames 120 ended with status $status"
[ $(($(date +%s) - start)) -ge 2 ] || fail "--max-frames 120 ended before two seconds"

echo "== SIGHUP"
rm -f "$tmp/hup.png"
ZT_SDL_SCREENSHOT="$tmp/hup.png" "$bin" &
pid=$!
wait_present "$pid" "$tmp/hup.png" "SIGHUP"
records | xargs -r rm -f
kill -HUP "$pid"
wait_end "$pid" "SIGHUP"
[ "$ended_status" -eq 0 ] || fail "after SIGHUP the program ended with status $ended_status"
[ -n "$(records)" ] || fail "after SIGHUP the record was not saved"

echo "== the X server goes away"
start_x lost
x2pid=$started_pid
rm -f "$tmp/lost.png"
DISPLAY=$started_display ZT_SDL_SCREENSHOT="$tmp/lost.png" "$bin" 2>"$tmp/lost.err" &
pid=$!
wait_present "$pid" "$tmp/lost.png" "X server gone"
sleep 1
records | xargs -r rm -f
kill "$x2pid"
wait "$x2pid" 2>/dev/null
x2pid=""
wait_end "$pid" "X server gone"
cat "$tmp/lost.err"
[ "$ended_status" -eq 1 ] || fail "with the X server gone the program ended with status $ended_status, not 1"
[ -n "$(records)" ] || fail "with the X server gone the record was not saved"

echo "== under a window manager"
openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wmpid=$!
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
# Window manager and session: nothing of a desktop session is set.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
if ! ZT_SDL_LIVE=1 ZT_SDL_WM=1 timeout 240 "$tests" --gtest_filter='SdlLiveWm*'; then
  fail "live window-manager tests failed"
fi

# To a window, pause, the pointer onto the title bar, back to full screen,
# ESC: once an X error that ended the program.
rm -f "$tmp/wm.png"
ZT_SDL_SCREENSHOT="$tmp/wm.png" "$bin" 2>"$tmp/wm.err" &
pid=$!
wait_present "$pid" "$tmp/wm.png" "window manager"
sleep 1
for step in "key alt+Return" "key shift+space" "mousemove_relative -- -900 -900" \
  "key alt+Return" "key Escape"; do
  # shellcheck disable=SC2086
  xdotool $step || fail "xdotool $step failed"
  sleep 1
  kill -0 "$pid" 2>/dev/null || break
done
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  status=$?
  cat "$tmp/wm.err" >&2
  fail "the program ended during the mode switches with status $status"
fi
kill -TERM "$pid"
wait_end "$pid" "window manager"
cat "$tmp/wm.err"
[ "$ended_status" -eq 0 ] || fail "under the window manager the program ended with status $ended_status"
echo "sdl_smoke: passed"
