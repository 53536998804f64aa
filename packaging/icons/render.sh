#!/bin/sh
# Renders the PNG sizes of the hicolor theme from vanteo.svg; run after changing the drawing and
# commit the results (the build installs them as they stand). Needs rsvg-convert (librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  mkdir -p "$size"
  rsvg-convert --width "$size" --height "$size" --output "$size/vanteo.png" vanteo.svg
done
