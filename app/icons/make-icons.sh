#!/bin/sh
# Redraws MAINICON: a moon (Lua's name) with the escape backslash across it.
# Run by hand after changing the artwork; the build only uses the committed files.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
big=$(mktemp --suffix=.png)
trap 'rm -f "$big"' EXIT
# Drawn once at 512 px so every size is a clean downscale of the same picture.
convert -size 512x512 xc:none \
  -fill '#1d3f8f' -draw 'roundrectangle 16,16 496,496 96,96' \
  -fill '#f4d35e' -draw 'circle 256,256 256,72' \
  -fill '#1d3f8f' -draw 'circle 330,210 330,60' \
  -stroke white -strokewidth 56 -draw 'line 150,120 362,392' \
  -define png:color-type=6 "$big"
list=""
for n in 16 24 32 48 64 72 96 128; do
  convert "$big" -filter Lanczos -resize ${n}x${n} -define png:color-type=6 -depth 8 "vornelik-$n.png"
  list="$list vornelik-$n.png"
done
# The .ico holds every size at 32 bits per pixel (alpha), as the Windows icon group needs.
convert $list -depth 8 ../MAINICON.ico
