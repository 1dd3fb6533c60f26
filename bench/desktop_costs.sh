#!/usr/bin/env bash
# What the SDL backend costs on a desktop, measured side by side in one go on
# a virtual X display of its own (1024 x 768):
#
#   1. CPU per second and peak RSS of a bare SDL2 + GL 3.3 program that clears
#      and swaps a 1024 x 768 window 60 times a second (the baseline), then of
#      the game on the title screen, paused, and playing from scripted input
#      (mouse moves and clicks sent with XTest), each with its ratio to the
#      bare program, and where their resident memory is, by mapping, beside
#      the bare program's. The same bare program without GL (--surface: the
#      window's own surface, filled and shown) tells what the GL path itself
#      costs. "playing-gl" plays with every frame drawn through OpenGL
#      (ZT_SDL_PRESENT=gl) rather than as X images of the changed rows, to
#      weigh the two ways to the window. The scenarios take turns, REPEATS times, and the medians are
#      reported, so that a busy moment of the shared machine hits all of them
#      alike.
#   2. Pacing: frames of play per wall second and frame-interval percentiles
#      from the trace's "ms", with and without a busy-loop process beside.
#   3. Start-up: wall time to the first frame shown (each program marks it
#      under ZT_SDL_MARK_FIRST_FRAME), and wall and CPU time of a run that
#      ends after its first frame, beside the bare program doing the same,
#      with and without GL.
#
# usage: bench/desktop_costs.sh [BUILD_DIR]     (make bench runs it)
# ZT_BENCH_SECONDS (default 20) is the length of each measured stretch,
# ZT_BENCH_REPEATS (default 2) the rounds of the cost scenarios,
# ZT_BENCH_PARTS (default "costs pacing startup") which parts run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
game=$build/zentrova
bare=$build/bench/bench_bare_gl_window
seconds=${ZT_BENCH_SECONDS:-20}
repeats=${ZT_BENCH_REPEATS:-2}
parts=" ${ZT_BENCH_PARTS:-costs pacing startup} "
warmup=3
hz=$(getconf CLK_TCK)

for tool in Xvfb xdotool awk; do
  command -v "$tool" >/dev/null || { echo "desktop_costs: $tool is missing (make bench installs it)" >&2; exit 1; }
done
[ -x "$game" ] && [ -x "$bare" ] || { echo "desktop_costs: build $game and $bare first" >&2; exit 1; }

. "$here/x_display.sh"
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"

now_ns() { date +%s%N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
peak_kb() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }

# Ends a process we started and waits for it (the game saves and quits on
# SIGTERM); a kill after five seconds if it hangs.
stop() {
  kill -TERM "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# Resident kB by mapping (a library's file name, [heap], [anon], ...), one
# "name kb" line each: where a process's memory is.
rss_by_mapping() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { n = $6; sub(/.*\//, "", n); if (n == "") n = "[anon]" }
       /^Rss:/ { kb[n] += $2 }
       END { for (n in kb) if (kb[n] > 0) print n, kb[n] }' "/proc/$1/smaps" 2>/dev/null || true
}

# CPU in % of one core over $seconds, then the peak RSS in kB: "cpu kb".
measure() {
  local pid=$1 t0 c0 t1 c1
  t0=$(now_ns); c0=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(now_ns); c1=$(cpu_ticks "$pid")
  echo "$(awk -v c=$((c1 - c0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN {printf "%.2f", c / hz / (ns / 1e9) * 100}') $(peak_kb "$pid")"
}

# Scripted play: the pointer sweeps along the bottom of the centred frame,
# firing, for $1 seconds.
play_input() {
  local end=$(( $(date +%s) + $1 )) args=()
  for i in $(seq 10); do
    args+=(mousemove $((260 + i * 50)) 600 click 1 sleep 0.1)
  done
  while [ "$(date +%s)" -lt "$end" ]; do xdotool "${args[@]}" 2>/dev/null || true; done
}

start_game() {
  "$game" "$@" >"$work/game.log" 2>&1 &
  echo $!
}

# Into a game without the hyperspace introduction.
begin_play() {
  xdotool mousemove 512 600 2>/dev/null || true
  sleep 0.2
  xdotool key shift+space 2>/dev/null || true
  sleep 1
}

scenario() {
  local name=$1 pid result inputs=""
  case $name in
    bare) "$bare" --size 1024x768 & pid=$! ;;
    surface) "$bare" --size 1024x768 --surface & pid=$! ;;
    playing-gl) pid=$(export ZT_SDL_PRESENT=gl; start_game) ;;
    *) pid=$(start_game) ;;
  esac
  pids+=("$pid")
  sleep "$warmup"
  case $name in
    paused) begin_play; xdotool key Escape 2>/dev/null || true; sleep 1 ;;
    playing*) begin_play; play_input $((seconds + 2)) & inputs=$! ;;
  esac
  result=$(measure "$pid")
  rss_by_mapping "$pid" >"$work/maps-$name"
  [ -n "$inputs" ] && { kill "$inputs" 2>/dev/null || true; wait "$inputs" 2>/dev/null || true; }
  stop "$pid"
  echo "$name $result" >>"$work/costs"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

part() { [[ $parts == *" $1 "* ]]; }

if part costs; then
echo "== desktop costs: Xvfb 1024 x 768, SDL dummy audio, ${seconds} s per stretch, ${repeats} rounds; load $(uptime | sed 's/.*average: //')"
for round in $(seq "$repeats"); do
  for name in bare surface title paused playing playing-gl; do scenario "$name"; done
done
base_cpu=$(awk '$1 == "bare" {print $2}' "$work/costs" | median)
base_kb=$(awk '$1 == "bare" {print $3}' "$work/costs" | median)
printf '%-10s %14s %14s %14s %18s\n' scenario "CPU (% core)" "CPU / bare" "peak RSS (MB)" "RSS - bare (MB)"
for name in bare surface title paused playing playing-gl; do
  cpu=$(awk -v n="$name" '$1 == n {print $2}' "$work/costs" | median)
  kb=$(awk -v n="$name" '$1 == n {print $3}' "$work/costs" | median)
  awk -v n="$name" -v c="$cpu" -v k="$kb" -v bc="$base_cpu" -v bk="$base_kb" 'BEGIN {
    printf "%-10s %14.2f %14.2f %14.1f %18.1f\n", n, c, (bc > 0 ? c / bc : 0), k / 1024, (k - bk) / 1024 }'
done
echo "(each run: $(awk '{printf "%s %s%% %.0fMB; ", $1, $2, $3 / 1024}' "$work/costs"))"
echo "resident MB by mapping at the end of the last round, mappings that differ from the bare program's by 0.5 MB or more:"
printf '  %-28s %9s %9s %9s %9s %9s\n' mapping bare surface title paused playing
awk 'FNR == 1 { f = FILENAME; sub(/.*maps-/, "", f) } { kb[$1, f] = $2; names[$1] = 1 }
     END {
       for (n in names) {
         d = 0
         for (i = 1; i <= 3; ++i) { split("title paused playing", s, " "); x = kb[n, s[i]] - kb[n, "bare"]; if (x < 0) x = -x; if (x > d) d = x }
         if (d >= 512)
           printf "  %-28s %9.1f %9.1f %9.1f %9.1f %9.1f\n", n, kb[n, "bare"] / 1024, kb[n, "surface"] / 1024,
             kb[n, "title"] / 1024, kb[n, "paused"] / 1024, kb[n, "playing"] / 1024
       }
     }' "$work"/maps-{bare,surface,title,paused,playing} | sort
fi

# Frames of play per wall second and frame intervals from a trace.
pacing() {
  local label=$1 busy=${2:-} pid inputs bpid=""
  if [ -n "$busy" ]; then
    sh -c 'while :; do :; done' & bpid=$!
    pids+=("$bpid")
  fi
  pid=$(start_game --trace "$work/trace-$label")
  pids+=("$pid")
  sleep "$warmup"
  begin_play
  play_input "$seconds" & inputs=$!
  sleep "$seconds"
  kill "$inputs" 2>/dev/null || true; wait "$inputs" 2>/dev/null || true
  stop "$pid"
  [ -n "$bpid" ] && stop "$bpid"
  sed -n 's/.*"ms":\([0-9]*\).*/\1/p' "$work/trace-$label" >"$work/ms"
  if [ "$(wc -l <"$work/ms")" -lt 2 ]; then
    printf '%-18s no frames of play traced\n' "$label"
    return
  fi
  awk 'NR > 1 {print $1 - prev} {prev = $1}' "$work/ms" | sort -n >"$work/intervals"
  awk -v label="$label" -v first="$(head -n1 "$work/ms")" -v last="$(tail -n1 "$work/ms")" '
    { d[NR] = $1; if ($1 >= 15 && $1 <= 18) ++ok }
    END {
      n = NR; span = last - first
      p99 = int(n * 0.99); if (p99 < 1) p99 = 1
      printf "%-18s %6d frames in %6.2f s: %6.2f frames/s; intervals p1 %d, p50 %d, p99 %d, max %d ms; within 16.7 +/- 2 ms: %.2f %%\n",
        label, n + 1, span / 1000, n * 1000 / span, d[int(n * 0.01) + 1], d[int(n * 0.5) + 1],
        d[p99], d[n], 100 * ok / n }' "$work/intervals"
}

if part pacing; then
  echo "== pacing: ${seconds} s of scripted play; load $(uptime | sed 's/.*average: //')"
  pacing quiet
  pacing "one busy process" busy
fi

if part startup; then
echo "== start-up: runs that close after their first frame, 5 of each in turn; load $(uptime | sed 's/.*average: //')"
# Wall ms to the first frame shown (as the program marks it), wall ms of the
# whole run with shutdown, and CPU (user + sys) ms of the run.
run_once() {
  local t0 t1 TIMEFORMAT='%3U %3S'
  t0=$(now_ns)
  { time ZT_SDL_MARK_FIRST_FRAME=1 "$@" >/dev/null 2>"$work/err"; } 2>"$work/time" || true
  t1=$(now_ns)
  local first
  first=$(awk '/first frame at/ {split($NF, t, "."); printf "%s%s", t[1], substr(t[2] "000000000", 1, 9)}' "$work/err")
  echo "$(( (${first:-$t1} - t0) / 1000000 )) $(( (t1 - t0) / 1000000 )) $(awk '{printf "%d", ($1 + $2) * 1000}' "$work/time")"
}
for _ in 1 2 3 4 5; do
  echo "bare $(run_once "$bare" --size 640x480 --windowed --frames 1)"
  echo "surface $(run_once "$bare" --size 640x480 --windowed --frames 1 --surface)"
  echo "game $(run_once "$game" --max-frames 1)"
done >"$work/startup"
for name in bare surface game; do
  awk -v n="$name" '$1 == n {print $2, $3, $4}' "$work/startup" | sort -n | awk -v n="$name" '
    {f[NR] = $1; w[NR] = $2; c[NR] = $3} END {
      printf "%-7s first frame median %d ms (min %d, max %d); whole run median %d ms; CPU %d %d %d %d %d ms\n",
        n, f[3], f[1], f[5], w[3], c[1], c[2], c[3], c[4], c[5] }'
done
fi
