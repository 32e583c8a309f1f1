#!/bin/sh
# Renders coatwise.svg to the PNG sizes of the hicolor icon theme.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for n in 16 22 24 32 48 64 128 256; do
  mkdir -p "icons/hicolor/${n}x${n}/apps"
  rsvg-convert --width "$n" --height "$n" --background-color none \
    -o "icons/hicolor/${n}x${n}/apps/coatwise.png" coatwise.svg
done
