#!/usr/bin/env bash
# Start to the first presented frame of the real program: the wall clock from
# exec to the return of the first present, over several runs under Xvfb, with
# the renderer SDL picks and with SDL's software renderer, as medians with
# their phases. A preloaded probe (probe/first_frame_probe.cpp) times the
# library calls and ends the program at that frame.
#
#   bench/first_frame.sh [build-dir] [runs]
#
# Needs Xvfb and a build with PALISAN_BENCH=ON (for the probe).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-9}
probe=$build/bench/libbench_first_frame_probe.so
[ -f "$probe" ] || { echo "no $probe: build with -DPALISAN_BENCH=ON" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "needs Xvfb" >&2; exit 2; }

work=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
"$build/palisan-demo" "$work/game" >/dev/null
cp "$build/palisan" "$work/game/palisan"

display=98
while [ -e "/tmp/.X11-unix/X$display" ] && [ "$display" -gt 10 ]; do display=$((display - 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy

one_run() {  # $1: PALISAN_PROBE_RENDERER or empty, $2: output file
  ( cd "$work/game"
    if [ -n "$1" ]; then export PALISAN_PROBE_RENDERER=$1; fi
    export PALISAN_PROBE_OUT=$2 LD_PRELOAD=$probe
    PALISAN_PROBE_T0=$EPOCHREALTIME exec timeout 20 ./palisan ) >/dev/null 2>&1 || true
}

load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "machine: $(nproc) processors, load average $load (1, 5, 15 min); $runs runs each, medians (least-most) in ms"
for kind in "" accelerated software; do
  out=$work/figures-${kind:-chosen}
  : >"$out"
  one_run "$kind" /dev/null  # a first start fills the disk cache and writes the game's files
  for _ in $(seq "$runs"); do one_run "$kind" "$out"; done
  case $kind in
    "") title="the program's own choice" ;;
    accelerated) title="an accelerated renderer, as SDL picks one" ;;
    software) title="SDL's software renderer" ;;
  esac
  echo
  echo "renderer: $title ($(wc -l <"$out") runs)"
  # One field per column across the runs: its median, least and greatest.
  awk '
    { for (i = 1; i <= NF; ++i) { split($i, kv, "="); name[i] = kv[1]; v[i, NR] = kv[2] } fields = NF }
    END {
      for (i = 1; i <= fields; ++i) {
        if (name[i] == "driver") { printf "  %-18s %8s\n", "driver", v[i, 1]; continue }
        n = 0; for (r = 1; r <= NR; ++r) a[++n] = v[i, r] + 0
        for (x = 2; x <= n; ++x) { t = a[x]; for (y = x - 1; y >= 1 && a[y] > t; --y) a[y + 1] = a[y]; a[y + 1] = t }
        med = n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        if (name[i] ~ /_calls$/) printf "  %-18s %8d\n", name[i], med
        else printf "  %-18s %8.1f  (%.1f-%.1f)%s\n", name[i], med, a[1], a[n], name[i] == "total" ? (med <= 100 ? "  goal at most 100: met" : "  goal at most 100: NOT MET") : ""
      }
    }' "$out"
done
echo
echo "total: exec to the return of the first present; loading: exec to the program's libraries loaded;"
echo "video, window, renderer, sound, present: time inside those SDL calls; fonts: fontconfig's and"
echo "FreeType's face lookups and opens (fonts_behind: on another thread, while the video layer starts);"
echo "images: PNG and JPEG decoding; to_video, renderer_to_sound,"
echo "sound_to_present: the stretches between them (the program's own work: settings; surfaces, resident"
echo "images, name plates, keyboard, read flags, system data; the first frame), fonts and images included."
