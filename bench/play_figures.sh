#!/usr/bin/env bash
# The real program (SDL backend) on the demo data set under Xvfb, its sound
# on SDL's dummy driver, figures side by side: the time from exec to the
# first presented frame (first_frame.sh's probe, the program's own choice
# of renderer), the frame time on the battle map (median and 99th
# percentile over 1,000 frames, from one present to the next, and the same
# without the frame loop's pause) and the peak resident memory at the end.
# The battle map is reached as a player reaches it: a save of the battle's
# first player phase (bench_battle_save) in the first slot, loaded from the
# title with clicks. The game then ends in the battle, its window closed in
# order, and the node pool's leak report, if any, is shown.
#
#   bench/play_figures.sh [build-dir] [runs of the first frame]
#
# Needs Xvfb, xdotool and a build with PALISAN_TESTS=ON, PALISAN_BENCH=ON.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
first_probe=$build/bench/libbench_first_frame_probe.so
frame_probe=$build/bench/libbench_frame_time_probe.so
saver=$build/bench/bench_battle_save
for f in "$first_probe" "$frame_probe" "$saver"; do
  [ -e "$f" ] || { echo "no $f: build with -DPALISAN_TESTS=ON -DPALISAN_BENCH=ON" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "needs Xvfb" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "needs xdotool" >&2; exit 2; }

work=$(mktemp -d)
xvfb="" game=""
cleanup() {
  if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
"$build/palisan-demo" "$work/game" >/dev/null
cp "$build/palisan" "$work/game/palisan"
mkdir -p "$work/game/SaveData"
( cd "$work" && SDL_AUDIODRIVER=dummy TMPDIR=$work "$saver" "$work/game/SaveData/Palisan001.bin" >"$work/saver.out" 2>&1 ) ||
  { cat "$work/saver.out"; echo "the battle save could not be made" >&2; exit 1; }

display=97
while [ -e "/tmp/.X11-unix/X$display" ] && [ "$display" -gt 10 ]; do display=$((display - 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy

# Start to the first frame: one start to fill the disk cache and write the
# game's files, then the runs.
: >"$work/first"
for i in $(seq 0 "$runs"); do
  out=$work/first
  [ "$i" = 0 ] && out=/dev/null
  ( cd "$work/game"
    export PALISAN_PROBE_OUT=$out LD_PRELOAD=$first_probe
    PALISAN_PROBE_T0=$EPOCHREALTIME exec timeout 20 ./palisan ) >/dev/null 2>&1 || true
done
first=$(awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^total=/) { sub(/total=/, "", $i); print $i } }' "$work/first" |
  sort -n | awk '{ a[NR] = $1 } END { if (NR) printf "%.1f ms (median of %d, %.1f-%.1f)", NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2, NR, a[1], a[NR] }')

# The battle map: the title's load screen, the first slot, yes; the loaded
# battle shows its phase banner, which a click passes.
( cd "$work/game"
  export PALISAN_PROBE_OUT=$work/frames LD_PRELOAD=$frame_probe
  exec ./palisan ) >/dev/null 2>"$work/game.err" &
game=$!
window=$(xdotool search --sync --name '^Palisan$' | head -n 1)
click() {  # as a hand clicks: the game samples the buttons once a frame
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}
sleep 6
click 438 356   # the link page, on to the title
sleep 3
click 320 335   # load
sleep 1.5
click 320 139   # the first slot
sleep 0.8
click 305 255   # yes
sleep 5
click 320 240   # the phase banner
sleep 2
xdotool mousemove --window "$window" 320 240
sleep 1
[ -n "${PALISAN_FIGURES_SHOT:-}" ] && import -window "$window" "$PALISAN_FIGURES_SHOT"
kill -USR1 "$game"
for _ in $(seq 600); do [ -s "$work/frames" ] && break; sleep 0.1; done
[ -s "$work/frames" ] || { echo "no frames were timed" >&2; exit 1; }
peak=$(awk '/^VmHWM:/ { printf "%.1f MB", $2 / 1024 }' "/proc/$game/status")
# Left in the battle: SIGTERM closes the window in order and the program ends.
kill -TERM "$game"
wait "$game" 2>/dev/null || true
game=""

# Median and 99th percentile (nearest rank) of a column of the frame lines.
percentiles() {
  awk -v c="$1" '{ print $c }' "$work/frames" | sort -n |
    awk '{ a[NR] = $1 } END { m = int(NR * 0.99 + 0.999999); printf "median %.2f ms, 99th percentile %.2f ms (%d frames)", NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2, a[m], NR }'
}
work_times=$(awk '{ printf "%.3f\n", $1 - $2 }' "$work/frames" >"$work/own"; awk '{ print $1 }' "$work/own" | sort -n |
  awk '{ a[NR] = $1 } END { m = int(NR * 0.99 + 0.999999); printf "median %.2f ms, 99th percentile %.2f ms", NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2, a[m] }')

echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min); Xvfb, SDL_AUDIODRIVER=dummy"
printf '%-44s %s\n' "start to the first presented frame" "$first"
printf '%-44s %s\n' "frame time on the battle map" "$(percentiles 1)"
printf '%-44s %s\n' "  the same less the frame loop's pause" "$work_times"
printf '%-44s %s\n' "peak resident memory (VmHWM)" "$peak"
if grep -q CStockPN "$work/game.err"; then
  printf '%-44s %s\n' "node pool at exit" "$(grep CStockPN "$work/game.err" | head -n 3 | tr '\n' ' ')"
else
  printf '%-44s %s\n' "node pool at exit" "no leak report"
fi
