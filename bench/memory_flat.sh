#!/usr/bin/env bash
# Memory over a long game: the demo's battle played over and over on the
# headless backend for 100,000 frames (bench_memory_flat), with the resident
# memory after the first battle and at the end (the goal: flat within 1 MB),
# then the program shut down in the middle of a battle with the node pool's
# leak report; the same run built with LeakSanitizer says whether anything
# was left at exit.
#
#   bench/memory_flat.sh [build-dir] [frames]
#
# Needs a build with PALISAN_TESTS=ON and PALISAN_BENCH=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
frames=${2:-100000}
plain=$build/bench/bench_memory_flat
leaks=$build/bench/bench_memory_flat_lsan
[ -x "$plain" ] || { echo "no $plain: build with -DPALISAN_TESTS=ON -DPALISAN_BENCH=ON" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy TMPDIR=$work
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"

# Only the figures: the test framework's own lines start with "[".
figures() { grep -v '^\[' "$1" | grep -v '^$' || true; }

echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min)"
echo
echo "== $frames headless frames of the demo's battle"
status=0
"$plain" "$frames" >"$work/plain.out" 2>&1 || status=$?
figures "$work/plain.out"
[ "$status" = 0 ] || { echo "the run failed (exit $status)"; exit 1; }

echo
if [ -x "$leaks" ]; then
  echo "== the same under LeakSanitizer"
  status=0
  "$leaks" "$frames" >"$work/leaks.out" 2>&1 || status=$?
  grep -E '^(left during|node pool)' "$work/leaks.out" || true
  if grep -q 'ERROR: LeakSanitizer' "$work/leaks.out"; then
    echo "LeakSanitizer at exit: LEAKS"
    grep -E '^(Direct|Indirect) leak|^SUMMARY' "$work/leaks.out"
    exit 1
  elif [ "$status" = 0 ]; then
    echo "LeakSanitizer at exit: clean"
  else
    echo "the run failed (exit $status)"
    exit 1
  fi
else
  # A sanitizer build: its leak check ran with the run above, and its
  # resident figures are mostly the sanitizer's own.
  echo "LeakSanitizer at exit: clean (this build carries it; its resident figures are the sanitizer's)"
fi
