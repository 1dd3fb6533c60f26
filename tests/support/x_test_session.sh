# Shared by the tests that drive the program in a real window: a scratch
# folder, an X server of their own, and a failure that shows the logs.
# Sourced after setting `name` (for messages); `bin` is the program.
set -u
bin=$1

tmp=$(mktemp -d)
xpid=""
gpid=""
cleanup() {
  [ -n "$gpid" ] && kill -9 "$gpid" 2>/dev/null
  if [ -n "$xpid" ]; then
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

fail() {
  echo "$name: $*" >&2
  for f in "$tmp"/*.log; do
    [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
  [ -n "${REPLAY_SDL_KEEP:-}" ] && cp -r "$tmp" "$REPLAY_SDL_KEEP"
  exit 1
}

export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=x11
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export XDG_CONFIG_HOME="$tmp/config"
export XDG_CACHE_HOME="$tmp/cache"
mkdir -m 700 "$tmp/run"
export XDG_RUNTIME_DIR="$tmp/run"

# Starts the X server and points DISPLAY at it.
start_x() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xpid=$!
  for _ in $(seq 1 600); do
    grep -q . "$tmp/display" 2>/dev/null && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q . "$tmp/display" 2>/dev/null || fail "the X server did not start"
  export DISPLAY=":$(head -n 1 "$tmp/display")"
}

# Sets `win` to the program's window once it shows (the program is $gpid).
wait_window() {
  win=""
  for _ in $(seq 1 300); do
    win=$(xdotool search --name '^Zentrova$' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    kill -0 "$gpid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window"
}

# Asks the program ($gpid) to end as logging out would, and sets `status` to
# its exit status (137 when it had to be killed after hanging for 30 s).
end_program() {
  kill -TERM "$gpid"
  for _ in $(seq 1 300); do
    kill -0 "$gpid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$gpid" 2>/dev/null && kill -9 "$gpid"
  wait "$gpid"
  status=$?
  gpid=""
}
