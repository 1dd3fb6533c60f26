#!/usr/bin/env bash
# A run recorded headless (Preferences with a message box, a short game)
# watched on the SDL backend while someone clicks and types into the
# window: the replay's trace must equal the recording's in every field but
# "ms", the message box must be shown, and nothing may be stored.
# Usage: replay_sdl_watch.sh ZENTROVA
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
  echo "replay_sdl_watch: $*" >&2
  for f in "$tmp"/*.log; do
    [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
  exit 1
}

export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=x11
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export XDG_CACHE_HOME="$tmp/cache"
mkdir -m 700 "$tmp/run"
export XDG_RUNTIME_DIR="$tmp/run"

# A windowed settings record with an empty Hall of Fame.
store="$tmp/rec/zentrova/Software/Shareware/Zentrova/1.2"
mkdir -p "$store"
{
  for _ in $(seq 20); do printf '\020ANONYMOUS PLAYER                \000\377\377\377\377'; done
  printf '\020''12\010\000\003'
  head -c 512 /dev/zero
} >"$store/Data"

# Preferences: keyboard control, a change that says so in a message box,
# OK; then a game with two shots, ESC twice, and the close.
cat >"$tmp/script.txt" <<'EOF'
1000 mouse move 235 470
1030 mouse down
1090 mouse up
1500 dialog select 1041 1
1700 dialog click 1043
1790 dialog answer ok
3000 dialog click 1006
4000 key down SHIFT
4020 key down SPACE
4100 key up SPACE
4120 key up SHIFT
6000 key down K
6300 key up K
7000 key down K
7300 key up K
9000 key down ESC
9100 key up ESC
9400 key down ESC
9500 key up ESC
12000 close
EOF
XDG_CONFIG_HOME="$tmp/rec" "$bin" --headless --script "$tmp/script.txt" --record "$tmp/run.zrp" \
  --trace "$tmp/rec.jsonl" >"$tmp/record.log" 2>&1 || fail "the recording run ended with status $?"
grep -q ' box ' "$tmp/run.zrp" || fail "the recording holds no message box"
[ -s "$tmp/rec.jsonl" ] || fail "the recording run played no game"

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

# The watcher's store is empty: a replay must leave it so.
mkdir -p "$tmp/watch"
XDG_CONFIG_HOME="$tmp/watch" "$bin" --play "$tmp/run.zrp" --trace "$tmp/sdl.jsonl" \
  >"$tmp/play.log" 2>&1 &
gpid=$!
win=""
for _ in $(seq 1 300); do
  win=$(xdotool search --name '^Zentrova$' 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  kill -0 "$gpid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$win" ] || fail "no window"
xdotool windowfocus "$win" 2>/dev/null
# Clicks on the Preferences button, on the dialog's controls and on the
# field, fire, ESC, SPACE and letters, all through the replay.
while kill -0 "$gpid" 2>/dev/null; do
  for at in "235 470" "320 240" "200 150" "400 300" "320 420"; do
    # shellcheck disable=SC2086
    xdotool mousemove --window "$win" $at click 1 2>/dev/null
  done
  xdotool key Escape key space type "kjl" 2>/dev/null
  sleep 0.1
done
wait "$gpid"
status=$?
gpid=""
[ "$status" = 0 ] || fail "the replay in a window ended with status $status"
grep -q 'message box shown' "$tmp/play.log" || fail "the recording's message box was not shown"
[ -z "$(ls -A "$tmp/watch")" ] || fail "the replay wrote into the player's store"
sed 's/"ms":[0-9]*,//' "$tmp/rec.jsonl" >"$tmp/rec.cmp"
sed 's/"ms":[0-9]*,//' "$tmp/sdl.jsonl" >"$tmp/sdl.cmp"
if ! cmp -s "$tmp/rec.cmp" "$tmp/sdl.cmp"; then
  diff "$tmp/rec.cmp" "$tmp/sdl.cmp" | head -n 10 >&2
  fail "the replay's trace in a window differs from the recording's"
fi
echo "replay_sdl_watch: $(wc -l <"$tmp/sdl.jsonl") frames of play agree"
