#!/usr/bin/env bash
# Installs what is needed, builds the program and the demo data set, copies
# the program into the data folder and starts it there.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${PALISAN_SKIP_INSTALL:-0}" != 1 ]; then scripts/install-deps.sh; fi
scripts/build.sh build -DPALISAN_BENCH=OFF -DPALISAN_TESTS=OFF
demo=${PALISAN_DEMO_DIR:-build/demo}
mkdir -p "$demo"
if [ -x build/palisan-demo ]; then build/palisan-demo "$demo"; fi
cp build/palisan "$demo/palisan"
exec "$demo/palisan"
