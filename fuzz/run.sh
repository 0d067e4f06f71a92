#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for the same time each, from the
# seed corpora the build made; what each run adds to its corpus is kept in
# <build>/fuzz/corpus/<target>/ for the next run, and anything it finds goes
# to <build>/fuzz/artifacts/. Stops with an error as soon as a target fails.
#
#   fuzz/run.sh [-b build-folder] [-m minutes | -s seconds] [-n runs] [target...]
#
#   -b  the fuzz build (default build-fuzz; scripts/build.sh build-fuzz
#       -DPALISAN_FUZZ=ON -DPALISAN_SANITIZE=ON with clang makes it)
#   -m  minutes per target (default 1); -s the same in seconds
#   -n  at least this many inputs per target, however long they take
#       (default 0); the time left after them goes on fuzzing
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
seconds=60
min_runs=0
while getopts "b:m:s:n:" option; do
  case $option in
    b) build=$OPTARG ;;
    m) seconds=$((OPTARG * 60)) ;;
    s) seconds=$OPTARG ;;
    n) min_runs=$OPTARG ;;
    *) sed -n '2,14p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

# Absolute: targets that need a folder of their own change into it.
fuzz_dir=$(cd "$build" && pwd)/fuzz
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for binary in "$fuzz_dir"/fuzz_*; do [ -x "$binary" ] && targets+=("$(basename "$binary" | sed 's/^fuzz_//')"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $fuzz_dir" >&2; exit 1; }

export LSAN_OPTIONS=${LSAN_OPTIONS:-"suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-"print_stacktrace=1:halt_on_error=1"}
mkdir -p "$fuzz_dir/artifacts"
log=$(mktemp)
# The targets' own folders go under a temporary folder of this run's, so that
# a target that fails (and so ends without cleaning up) leaves nothing behind.
scratch=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

# One libFuzzer run; adds the inputs it ran to `inputs`. A target's own
# flags are in fuzz/<target>.flags, with the reason for each.
run() {
  local target=$1
  shift
  local flags=()
  if [ -f "fuzz/$target.flags" ]; then read -r -a flags <<<"$(grep -v '^#' "fuzz/$target.flags" | tr '\n' ' ')"; fi
  if ! "$fuzz_dir/fuzz_$target" "${flags[@]}" "$@" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$fuzz_dir/artifacts/$target-" "$fuzz_dir/corpus/$target" "$fuzz_dir/seeds/$target" \
      >"$log" 2>&1; then
    cat "$log" >&2
    echo "fuzz target $target failed" >&2
    exit 1
  fi
  local n
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  inputs=$((inputs + ${n:-0}))
}

printf '%-12s %10s %8s %10s\n' target inputs seconds inputs/s
for target in "${targets[@]}"; do
  mkdir -p "$fuzz_dir/corpus/$target"
  start=$(date +%s)
  inputs=0
  if [ "$min_runs" -gt 0 ]; then run "$target" -runs="$min_runs" -seed=1; fi
  left=$((seconds - ($(date +%s) - start)))
  if [ "$left" -gt 0 ]; then run "$target" -max_total_time="$left"; fi
  took=$(($(date +%s) - start))
  printf '%-12s %10d %8d %10d\n' "$target" "$inputs" "$took" $((inputs / (took > 0 ? took : 1)))
done
