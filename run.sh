#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
# The register files live in the run directory: ./data here, or $VANTEO_RUN_DIR when set.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTEO_BUILD_TESTS=OFF -DVANTEO_BUILD_BENCH=OFF
cmake --build build/release --target vanteo vanteo-convert

export VANTEO_RUN_DIR="${VANTEO_RUN_DIR:-$PWD/data}"
mkdir -p -m 700 "$VANTEO_RUN_DIR"   # only its user reads the registers
echo "Register files: $VANTEO_RUN_DIR"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty)."
  echo "Starting Vanteo on a virtual display (Xvfb): it runs, but nothing appears on this screen."
  echo "To see the window, run this command from a desktop session, or with DISPLAY set. Stop it with Ctrl+C."
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/release/vanteo
fi
exec build/release/vanteo
