#!/bin/sh
# Regenerates the background-picture fixtures with ImageMagick's convert (Debian's
# imagemagick): small pictures whose corner pixels differ, so every turn and mirror shows.
set -eu
cd "$(dirname "$0")"
. ./fixture_tools.sh
fixture_tools .
# 6 x 4 pixels: red top-left, green top-right, blue bottom-left, white elsewhere.
draw="-fill red -draw 'point 0,0' -fill lime -draw 'point 5,0' -fill blue -draw 'point 0,3'"
eval convert -size 6x4 xc:white $draw PNG24:picture.png
eval convert -size 6x4 xc:white $draw -type TrueColor BMP3:picture.bmp
# A JPG is lossy: a larger picture of four flat quarters, so the pixels stay within a tolerance.
convert -size 32x16 xc:white -fill red -draw 'rectangle 0,0 15,7' -fill blue -draw 'rectangle 16,8 31,15' \
    -quality 95 picture.jpg
# The first half of the PNG: its header is whole, its pixel data cut off.
head -c "$(($(stat -c %s picture.png) / 2))" picture.png > picture_cut.png
