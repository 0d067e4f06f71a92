#!/usr/bin/env bash
# Installs what is needed, builds and runs every test (the SDL smoke tests
# under Xvfb with SDL's dummy audio driver).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${PALISAN_SKIP_INSTALL:-0}" != 1 ]; then scripts/install-deps.sh; fi
dir=${PALISAN_BUILD_DIR:-build}
# Tests and benchmarks on, whatever an earlier build of the same folder chose.
scripts/build.sh "$dir" -DPALISAN_TESTS=ON -DPALISAN_BENCH=ON "$@"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure --timeout 300 -j "$(nproc)"
