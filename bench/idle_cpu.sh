#!/usr/bin/env bash
# Measures what the program costs while its window is inactive: it starts the
# built program under Xvfb, takes the keyboard focus away from it, and reads
# its processor time over ten seconds. Usage: bench/idle_cpu.sh [build-dir]
set -euo pipefail
build=${1:-build}
command -v xdotool >/dev/null || { echo "needs xdotool (apt-get install xdotool)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/palisan" "$work/"
if [ -x "$build/palisan-demo" ]; then "$build/palisan-demo" "$work" >/dev/null; fi
cd "$work"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  SDL_AUDIODRIVER=dummy ./palisan & pid=$!
  sleep 3
  xdotool windowfocus 1 || true          # focus to the root window: ours is inactive
  sleep 1
  hz=$(getconf CLK_TCK)
  t0=$(awk "{print \$14+\$15}" /proc/$pid/stat)
  sleep 10
  t1=$(awk "{print \$14+\$15}" /proc/$pid/stat)
  kill $pid; wait $pid || true
  awk -v d=$((t1-t0)) -v hz=$hz "BEGIN { printf \"inactive for 10 s: %.2f %% of one core\n\", 100*d/hz/10 }"
'
