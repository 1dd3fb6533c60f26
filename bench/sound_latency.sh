#!/usr/bin/env bash
# The game's sound through a real sound server of its own (one null sink,
# its monitor recorded), in a window on a virtual X display of its own:
#
#   1. Click to laser: the left button pressed with XTest while playing (a
#      new game every 15 s), the latency from each press to the laser's first
#      sample at the sink; median and max over all of them. Music is turned off for this (options file) so that a
#      laser's onset stands out from silence.
#   2. The same for ZT_SOUND_LOADED_SECONDS (default 60) with one busy-loop
#      process beside the game, counting the server's underruns of the
#      game's stream (each one a gap of inserted silence).
#   3. CPU: the game's own CPU per second through the server, on the title
#      (music playing) and in a game with clicks, ZT_SOUND_CPU_SECONDS
#      (default 20) each, with the server's beside it and the game's peak
#      RSS; and the start-up to the first frame with the sound connected
#      (5 runs).
#   4. The server stopped and started again while the game plays its music:
#      how long after the new server listens the game's stream is back on
#      its sink (the server's log), and that the music is heard again.
#
# usage: bench/sound_latency.sh [BUILD_DIR]
# ZT_SOUND_QUIET_SECONDS (default 30) is the length of part 1,
# ZT_SOUND_CPU_SECONDS (default 20) of each stretch of part 3,
# ZT_SOUND_PARTS (default "quiet loaded cpu restart") which parts run,
# ZT_SOUND_KEEP a folder to copy the server's and the game's logs into,
# ZT_SOUND_BUFFER the options file's sound_buffer (default: the game's, 256).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
game=$build/zentrova
quiet_seconds=${ZT_SOUND_QUIET_SECONDS:-30}
loaded_seconds=${ZT_SOUND_LOADED_SECONDS:-60}
parts=" ${ZT_SOUND_PARTS:-quiet loaded cpu restart} "
cpu_seconds=${ZT_SOUND_CPU_SECONDS:-20}

for tool in Xvfb xdotool pulseaudio parec pactl python3; do
  command -v "$tool" >/dev/null || { echo "sound_latency: $tool is missing (see the Makefile's package list)" >&2; exit 1; }
done
[ -x "$game" ] || { echo "sound_latency: build $game first" >&2; exit 1; }

server=""
bench_cleanup_extra() {
  if [ -n "${ZT_SOUND_KEEP:-}" ]; then mkdir -p "$ZT_SOUND_KEEP" && cp "$work"/*.log "$ZT_SOUND_KEEP"/; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
}
. "$here/x_display.sh"

# The server keeps to its own folders and socket; clients never start one of
# their own (a server started behind our back would not be the one recorded).
mkdir -p "$work/pulse/runtime" "$work/config/zentrova"
chmod 700 "$work/pulse/runtime"
socket=$work/pulse/native
echo "autospawn = no" >"$work/pulse/client.conf"
export PULSE_SERVER=unix:$socket PULSE_CLIENTCONFIG=$work/pulse/client.conf
export SDL_AUDIODRIVER=pulseaudio
export XDG_CONFIG_HOME=$work/config
sink=zt_bench
monitor=$sink.monitor

start_server() {
  HOME=$work/pulse XDG_RUNTIME_DIR=$work/pulse/runtime XDG_CONFIG_HOME=$work/pulse \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
      --log-target=stderr --log-level=debug --log-time \
      -L "module-null-sink sink_name=$sink" \
      -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
      2>>"$work/pulse.log" &
  server=$!
  for _ in $(seq 200); do pactl info >/dev/null 2>&1 && return 0; sleep 0.01; done
  echo "sound_latency: the sound server did not start" >&2
  exit 1
}

stop_server() {
  [ -n "$server" ] || return 0
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
}

# Ends a process we started and waits for it; a kill after five seconds.
stop() {
  kill -TERM "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

start_game() {
  "$game" "$@" >>"$work/game.log" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
  sleep 3
  # Into a game without the hyperspace introduction.
  xdotool mousemove 512 600 2>/dev/null || true
  sleep 0.2
  xdotool key shift+space 2>/dev/null || true
  sleep 1
}

music() {
  printf 'music_volume = %s\n' "$1" >"$work/config/zentrova/zentrova.conf"
  if [ -n "${ZT_SOUND_BUFFER:-}" ]; then
    printf 'sound_buffer = %s\n' "$ZT_SOUND_BUFFER" >>"$work/config/zentrova/zentrova.conf"
  fi
}

# Each time the server found the game's stream empty when the sink wanted
# samples, i.e. played silence in its place.
underruns() { grep -cE "underrun of '(Audio Stream|Zentrova)'" "$work/pulse.log" || true; }

# Clicks for $2 seconds, then the underruns over the same stretch.
click_session() {
  local label=$1 seconds=$2 before after
  before=$(underruns)
  python3 "$here/sound_latency.py" clicks "$seconds" 512 600 "$monitor" | sed "s/^/$label: /"
  after=$(underruns)
  echo "$label: underruns of the game's stream in ${seconds} s of play: $((after - before)); load $(uptime | sed 's/.*average: //')"
}

part() { [[ $parts == *" $1 "* ]]; }

start_server
echo "== sound: own sound server (null sink), Xvfb 1024 x 768; load $(uptime | sed 's/.*average: //')"

if part quiet; then
  # A new game every 15 s: a game whose ship is lost turns clicks into
  # silence (the loaded part keeps one game for its minute of underruns).
  music 0
  left=$quiet_seconds
  export ZT_SOUND_LATENCIES=$work/quiet-latencies
  while [ "$left" -gt 0 ]; do
    chunk=$(( left < 15 ? left : 15 ))
    start_game
    click_session "quiet, one game" "$chunk"
    stop "$game_pid"
    left=$((left - chunk))
  done
  unset ZT_SOUND_LATENCIES
  python3 "$here/sound_latency.py" summary "$work/quiet-latencies" | sed 's/^/quiet, all games: /'
fi

if part loaded; then
  music 0
  sh -c 'while :; do :; done' &
  busy=$!
  pids+=("$busy")
  start_game
  click_session "loaded (one busy process)" "$loaded_seconds"
  stop "$game_pid"
  stop "$busy"
fi

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Percent of a core the game and the server used over $2 seconds.
cpu_over() {
  local game0 game1 server0 server1 hz
  hz=$(getconf CLK_TCK)
  game0=$(cpu_ticks "$1")
  server0=$(cpu_ticks "$server")
  sleep "$2"
  game1=$(cpu_ticks "$1")
  server1=$(cpu_ticks "$server")
  awk -v g=$((game1 - game0)) -v v=$((server1 - server0)) -v s="$2" -v hz="$hz" \
    'BEGIN { printf "game %.1f %% of a core, sound server %.1f %%", 100 * g / hz / s, 100 * v / hz / s }'
}

if part cpu; then
  music 100
  "$game" >>"$work/game.log" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
  sleep 3
  echo "cpu: title with music, ${cpu_seconds} s: $(cpu_over "$game_pid" "$cpu_seconds")"
  stop "$game_pid"
  start_game
  python3 "$here/sound_latency.py" clicks "$cpu_seconds" 512 600 "$monitor" >/dev/null &
  clicker=$!
  echo "cpu: playing with clicks, ${cpu_seconds} s: $(cpu_over "$game_pid" "$cpu_seconds"); game's peak RSS $(awk '/^VmHWM/ {print $2}' "/proc/$game_pid/status") kB"
  wait "$clicker" || true
  stop "$game_pid"
  for _ in 1 2 3 4 5; do
    t0=$(date +%s%N)
    ZT_SDL_MARK_FIRST_FRAME=1 "$game" --max-frames 1 >/dev/null 2>"$work/first.err" || true
    first=$(awk '/first frame at/ {split($NF, t, "."); printf "%s%s", t[1], substr(t[2] "000000000", 1, 9)}' "$work/first.err")
    echo $(( (${first:-0} - t0) / 1000000 ))
  done | sort -n | awk '{ a[NR] = $1 } END { printf "cpu: start-up to the first frame, 5 runs: median %d ms, max %d ms\n", a[3], a[5] }'
fi

if part restart; then
  music 100
  start_game
  echo "restart: before: $(python3 "$here/sound_latency.py" level "$monitor" 2)"
  log=$work/pulse.log
  stop_server
  sleep 2
  : >"$log"
  start_server
  sleep 3
  # The server's own clock: from its socket's module being loaded to the
  # game's stream being created on the sink.
  awk -F'[(|)]' '
    /Loaded "module-native-protocol-unix"/ && !listen { listen = $2 }
    /Created input/ && /on '"$sink"'/ && !back { back = $2 }
    END {
      if (!back) print "restart: the game did not come back within 3 s"
      else printf "restart: the game'"'"'s stream was back %.0f ms after the server listened again\n", (back - listen) * 1000 }' "$log"
  echo "restart: after: $(python3 "$here/sound_latency.py" level "$monitor" 2)"
  stop "$game_pid"
fi
stop_server
