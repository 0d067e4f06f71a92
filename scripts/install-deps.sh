#!/usr/bin/env bash
# Installs every package the program, its tools, tests, benchmarks and fuzz
# targets need (Debian).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config git \
  libsdl2-dev libfreetype-dev libfontconfig-dev fontconfig \
  libpng-dev libjpeg62-turbo-dev zlib1g-dev \
  libogg-dev libvorbis-dev \
  fonts-ipafont-gothic fonts-ipafont-mincho \
  libgtest-dev libgmock-dev googletest libbenchmark-dev \
  clang libclang-rt-14-dev \
  libpixman-1-dev \
  xvfb xauth xdotool
