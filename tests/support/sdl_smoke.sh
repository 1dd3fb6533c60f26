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
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy
# Under the sanitizer build: the system's GL driver and D-Bus leak a few
# blocks at exit, from modules already unloaded, so no suppression can name
# them. Leaks of the program's own code are caught by the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export XDG_CONFIG_HOME="$tmp/config"
mkdir -m 700 "$tmp/run"
export XDG_RUNTIME_DIR="$tmp/run"
# Other runs on this machine may hold displays whose lock files this one
# cannot see: start the search for a free one at a random high number.
screen=(-a -n $((2000 + RANDOM % 30000)) -s "-screen 0 1280x1024x24")

echo "== live backend tests"
# On a machine shared with other X servers a run now and then meets a screen
# that is not its own (seen as a desktop of another size); a real fault
# fails both tries.
for try in 1 2; do
  ZT_SDL_LIVE=1 timeout 120 xvfb-run "${screen[@]}" "$tests" --gtest_filter='SdlLive*' && break
  if [ "$try" = 2 ]; then
    echo "sdl_smoke: live backend tests failed" >&2
    exit 1
  fi
  echo "sdl_smoke: live backend tests failed once; trying again on a new display"
  screen=(-a -n $((2000 + RANDOM % 30000)) -s "-screen 0 1280x1024x24")
done

echo "== the program"
shot="$tmp/shot.png"
cat > "$tmp/run.sh" <<'INNER'
#!/usr/bin/env bash
# Starts the program, waits for its first present (the screenshot appears),
# lets it run a moment, asks it to close with SIGTERM and reports its exit
# status. It must still be running when asked.
"$1" &
pid=$!
for _ in $(seq 1 600); do
  [ -s "$2" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
  echo "sdl_smoke: the program ended by itself" >&2
  wait "$pid"
  exit 3
fi
kill -TERM "$pid"
wait "$pid"
INNER
# The screenshot is taken at the first present and again, of what the window
# shows then, when the window closes.
ZT_SDL_SCREENSHOT="$shot" timeout 120 xvfb-run "${screen[@]}" bash "$tmp/run.sh" "$bin" "$shot"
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
