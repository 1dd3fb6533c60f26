#!/usr/bin/env bash
# A run on the SDL backend driven by real X input events, recorded, then
# played back headless: the two traces must agree in every field but "ms".
# Usage: replay_sdl.sh ZENTROVA
name=replay_sdl
. "$(dirname "$0")/x_test_session.sh"

start_x

# The player: a game without the introduction, the pointer swept across
# the field while the left button fires, a pause ended by fire, then ESC
# twice; the program is then asked to close as a window manager would.
"$bin" --record "$tmp/run.zrp" --trace "$tmp/sdl.jsonl" >"$tmp/sdl.log" 2>&1 &
gpid=$!
wait_window
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
xdotool mousemove --window "$win" 640 700
sleep 0.5
# Until the game is on (a busy machine may take a while to give the window
# its focus); SPACE does nothing in a game.
for _ in $(seq 1 20); do
  xdotool keydown shift key space keyup shift
  sleep 1
  [ -s "$tmp/sdl.jsonl" ] && break
done
sleep 2
for x in 400 500 600 700 800 900 800 700; do
  xdotool mousemove --window "$win" "$x" 800 click 1
  sleep 0.4
done
xdotool key Escape
sleep 1
xdotool click 1
sleep 1
for x in 600 500 400; do
  xdotool mousemove --window "$win" "$x" 800 click 1
  sleep 0.4
done
xdotool key Escape
sleep 0.5
xdotool key Escape
sleep 2
end_program
[ "$status" = 0 ] || fail "the recorded run ended with status $status"
[ -s "$tmp/sdl.jsonl" ] || fail "the recorded run played no game (the input did not reach it)"
tail -n 1 "$tmp/run.zrp" | grep -q ' end$' || fail "the recording does not end with \`end\`"
grep -q ' mouse ' "$tmp/run.zrp" || fail "no mouse message was recorded"

# The same run, headless.
"$bin" --headless --play "$tmp/run.zrp" --trace "$tmp/headless.jsonl" >"$tmp/headless.log" 2>&1 ||
  fail "the headless replay ended with status $?"
sed 's/"ms":[0-9]*,//' "$tmp/sdl.jsonl" >"$tmp/sdl.cmp"
sed 's/"ms":[0-9]*,//' "$tmp/headless.jsonl" >"$tmp/headless.cmp"
if ! cmp -s "$tmp/sdl.cmp" "$tmp/headless.cmp"; then
  diff "$tmp/sdl.cmp" "$tmp/headless.cmp" | head -n 10 >&2
  fail "the headless replay's trace differs from the recorded run's"
fi
echo "replay_sdl: $(wc -l <"$tmp/sdl.jsonl") frames of play agree"
