#!/usr/bin/env bash
# The screenshot keys in the real program's window: F12 and PrintScreen on
# the title screen each write the frame, pixel for pixel the headless
# backend's shot of it, into the pictures folder that user-dirs.dirs names;
# so does F12 over the Preferences dialog, which is not in the picture; the
# game hears neither key (its recording holds no trace of them); a folder
# that cannot be made is one line on stderr and the game goes on.
# Usage: sdl_screenshot.sh ZENTROVA
name=sdl_screenshot
. "$(dirname "$0")/x_test_session.sh"

export HOME="$tmp/home"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
# As the desktop writes it, to a folder that does not exist yet.
printf '# user dirs\nXDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_PICTURES_DIR="$HOME/Bilder"\n' \
  >"$XDG_CONFIG_HOME/user-dirs.dirs"
shots="$HOME/Bilder/Zentrova"

# The title screen stands still: the headless backend's shot of it.
mkdir -p "$tmp/ref"
echo "1500 shot $tmp/title.png" >"$tmp/ref.txt"
XDG_CONFIG_HOME="$tmp/ref" "$bin" --headless --script "$tmp/ref.txt" >"$tmp/ref.log" 2>&1 ||
  fail "the headless run ended with status $?"
[ -s "$tmp/title.png" ] || fail "the headless run wrote no shot"

start_x
ZT_SDL_SCREENSHOT="$tmp/presented.png" "$bin" --record "$tmp/run.zrp" >"$tmp/game.log" 2>&1 &
gpid=$!
wait_window
for _ in $(seq 1 300); do
  [ -s "$tmp/presented.png" ] && break
  sleep 0.1
done
[ -s "$tmp/presented.png" ] || fail "the program presented no frame"
sleep 1
wait_window  # the window that shows the frame, not one made and dropped on the way
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5

count() { find "$shots" -name '*.png' 2>/dev/null | wc -l; }
# Waits up to 10 s for the folder to hold $1 screenshots, and no more.
expect_shots() {
  for _ in $(seq 1 100); do
    [ "$(count)" -ge "$1" ] && break
    sleep 0.1
  done
  [ "$(count)" -eq "$1" ] || fail "$(count) screenshots in $shots, not $1"
}
# Shift does nothing on the title: it shows that keys do reach the game.
xdotool key F12 key Print key shift
expect_shots 2
for f in "$shots"/*.png; do
  basename "$f" | grep -Eq '^zentrova-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$' ||
    fail "unexpected name $(basename "$f")"
  # Both are written by the same encoder: equal pixels are equal files.
  cmp -s "$f" "$tmp/title.png" || fail "$(basename "$f") is not the title frame"
done

# Over the Preferences dialog (a modal loop of its own): the frame under it.
# The window shows the frame at scale 2, 16 rows below the top of the
# 640 x 512 desktop; the button is at (237, 469) of the frame.
xdotool mousemove --window "$win" 474 970 click 1
sleep 1.5
xdotool key F12
expect_shots 3
for f in "$shots"/*.png; do
  cmp -s "$f" "$tmp/title.png" || fail "$(basename "$f"), taken over Preferences, is not the title frame"
done

# The folder becomes a file: the next shot cannot be written.
rm -rf "$shots"
echo "not a folder" >"$shots"
xdotool key F12
for _ in $(seq 1 50); do
  grep -q "screenshot not saved" "$tmp/game.log" && break
  sleep 0.1
done
sleep 0.5
kill -0 "$gpid" 2>/dev/null || fail "the program ended after a screenshot that could not be written"
end_program
[ "$status" = 0 ] || fail "the program ended with status $status"
[ "$(grep -c "screenshot not saved" "$tmp/game.log")" = 1 ] ||
  fail "the failed screenshot did not give exactly one line on stderr"
[ "$(cat "$shots")" = "not a folder" ] || fail "the file in the folder's place was changed"

grep -q ' dialog ' "$tmp/run.zrp" || fail "Preferences never opened"

# The recording: what the game read. Shift is there; F12 (123) and
# PrintScreen (44) are in no key message, keyboard snapshot or key poll.
awk '$4 == "msg" && $6 == 256 && $7 == 16 { found = 1 } END { exit !found }' "$tmp/run.zrp" ||
  fail "the Shift key never reached the game"
if awk '($4 == "msg" && ($6 == 256 || $6 == 257 || $6 == 260 || $6 == 261) &&
         ($7 == 44 || $7 == 123)) { bad = 1 }
        ($4 == "keys" || $4 == "async") { for (i = 5; i <= NF; ++i) if ($i == 44 || $i == 123) bad = 1 }
        END { exit !bad }' "$tmp/run.zrp"; then
  fail "the game saw a screenshot key"
fi
echo "sdl_screenshot: passed"
