#!/usr/bin/env bash
# A run recorded headless (Preferences with a message box, a short game)
# watched on the SDL backend while someone clicks and types into the
# window: the replay's trace must equal the recording's in every field but
# "ms", the message box must be shown, and nothing may be stored.
# Usage: replay_sdl_watch.sh ZENTROVA
name=replay_sdl_watch
. "$(dirname "$0")/x_test_session.sh"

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

start_x

# The watcher's store is empty: a replay must leave it so.
mkdir -p "$tmp/watch"
XDG_CONFIG_HOME="$tmp/watch" "$bin" --play "$tmp/run.zrp" --trace "$tmp/sdl.jsonl" \
  >"$tmp/play.log" 2>&1 &
gpid=$!
wait_window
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
