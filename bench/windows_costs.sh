#!/usr/bin/env bash
# What the Windows program costs, under Wine on a virtual X display of its
# own (1024 x 768), side by side in one go with a bare Win32 program that
# shows a window of the same size and draws a whole frame into it 60 times a
# second (bench/bare/bare_win32.cpp): CPU per second of the program's
# process and of the Wine server, on the title screen and in a game played
# with X input (mouse moves and clicks), each with its ratio to the bare
# program; and the sizes of the program and its zip.
#
# usage: bench/windows_costs.sh [WINDOWS_BUILD_DIR]   (make windows builds it)
# ZT_BENCH_SECONDS (default 20) is the length of each measured stretch,
# ZT_BENCH_REPEATS (default 2) the rounds.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-win}" && pwd)
game=$build/zentrova.exe
bare=$build/bench_bare_win32.exe
seconds=${ZT_BENCH_SECONDS:-20}
repeats=${ZT_BENCH_REPEATS:-2}
warmup=4
hz=$(getconf CLK_TCK)

for tool in Xvfb xdotool wine; do
  command -v "$tool" >/dev/null || { echo "windows_costs: $tool is missing (make test installs it)" >&2; exit 1; }
done
[ -f "$game" ] && [ -f "$bare" ] || { echo "windows_costs: make windows first ($game, $bare)" >&2; exit 1; }

bench_cleanup_extra() { wineserver -k 2>/dev/null || true; }
. "$here/x_display.sh"
export WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv="
# The server stays up between the runs, as it would on a desktop.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >"$work/wineboot.log" 2>&1
now_ns() { date +%s%N; }
# The CPU ticks of every process whose command line names $1.
ticks_of() {
  local sum=0 p
  for p in $(pgrep -f "$1" || true); do
    sum=$((sum + $(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0)))
  done
  echo "$sum"
}

play_input() {
  local end=$(( $(date +%s) + $1 )) args=()
  for i in $(seq 10); do args+=(mousemove $((210 + i * 50)) 560 click 1 sleep 0.1); done
  while [ "$(date +%s)" -lt "$end" ]; do xdotool "${args[@]}" 2>/dev/null || true; done
}

# "program% server%" of one core over $seconds.
scenario() {
  local name=$1 exe=$2 inputs="" t0 p0 s0 t1 p1 s1
  shift 2
  wine "$exe" "$@" >"$work/$name.log" 2>&1 &
  pids+=($!)
  sleep "$warmup"
  if [ "$name" = playing ]; then
    xdotool mousemove 512 560 key shift+space 2>/dev/null || true
    sleep 1
    play_input $((seconds + 2)) & inputs=$!
  fi
  local base; base=$(basename "$exe")
  t0=$(now_ns); p0=$(ticks_of "$base"); s0=$(ticks_of wineserver)
  sleep "$seconds"
  t1=$(now_ns); p1=$(ticks_of "$base"); s1=$(ticks_of wineserver)
  [ -n "$inputs" ] && { kill "$inputs" 2>/dev/null || true; wait "$inputs" 2>/dev/null || true; }
  pkill -f "$base" 2>/dev/null || true
  sleep 1
  awk -v n="$name" -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN {
    t = ns / 1e9; printf "%s %.2f %.2f\n", n, p / hz / t * 100, s / hz / t * 100 }' >>"$work/costs"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "== Windows program under Wine $(wine --version 2>/dev/null): Xvfb 1024 x 768, no sound device, ${seconds} s per stretch, ${repeats} rounds; load $(uptime | sed 's/.*average: //')"
for round in $(seq "$repeats"); do
  scenario bare "$bare" $((seconds + warmup + 5))
  scenario title "$game" --window --scale 1
  scenario playing "$game" --window --scale 1
done
base=$(awk '$1 == "bare" {print $2 + $3}' "$work/costs" | median)
printf '%-9s %16s %16s %14s\n' scenario "program (% core)" "server (% core)" "all / bare"
for name in bare title playing; do
  p=$(awk -v n="$name" '$1 == n {print $2}' "$work/costs" | median)
  s=$(awk -v n="$name" '$1 == n {print $3}' "$work/costs" | median)
  awk -v n="$name" -v p="$p" -v s="$s" -v b="$base" 'BEGIN {
    printf "%-9s %16.2f %16.2f %14.2f\n", n, p, s, (b > 0 ? (p + s) / b : 0) }'
done
echo "(each run: $(awk '{printf "%s %s%%+%s%%; ", $1, $2, $3}' "$work/costs"))"
zip=$(ls "$build"/zentrova-*-windows-x64.zip 2>/dev/null | head -n1)
echo "zentrova.exe $(stat -c %s "$game") bytes; $(basename "${zip:-none}") $( [ -n "$zip" ] && stat -c %s "$zip") bytes"
