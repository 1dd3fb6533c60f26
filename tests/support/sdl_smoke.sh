#!/usr/bin/env bash
# Smoke test of the SDL backend on a virtual X display:
#  1. the backend's live tests (window, palette, stretched mode, pointer,
#     close request, sound on the dummy driver);
#  2. the real program: it opens, presents frames, ends with status 0 when
#     asked to close by SIGTERM, and what it showed is not blank.
# Usage: sdl_smoke.sh ZENTROVA TEST_PLATFORM
set -u
bin=$1
tests=$2

tmp=$(mktemp -d)
xpid=""
cleanup() {
  if [ -n "$xpid" ]; then
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
  fi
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

# One X server for the whole run. It picks a free display number itself and
# reports it once it takes connections, so other X servers on the machine
# are no concern. -noreset: the live tests start and stop SDL one test after
# the other, and an X server resets whenever its last client leaves; a test
# that connects during the reset is refused.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$tmp/display" 2>"$tmp/xvfb.log" &
xpid=$!
for _ in $(seq 1 600); do
  grep -q . "$tmp/display" 2>/dev/null && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q . "$tmp/display" 2>/dev/null; then
  echo "sdl_smoke: the X server did not start" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$tmp/display")"
echo "sdl_smoke: X server on $DISPLAY"

echo "== live backend tests"
if ! ZT_SDL_LIVE=1 timeout 240 "$tests" --gtest_filter='SdlLive*'; then
  echo "sdl_smoke: live backend tests failed" >&2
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
echo "sdl_smoke: passed"
