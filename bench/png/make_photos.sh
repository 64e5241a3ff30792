#!/usr/bin/env bash
# Makes photo-like PNG files (4000 x 3000) with ImageMagick for bench_decode and bench_inflate,
# whose own generated images are smoother than photographs and flatter an inflater: a plasma
# fractal blurred a little, saved as gray, palette, RGB, 16-bit RGB, interlaced RGB and RGBA,
# and a noisy gradient with a soft alpha. Usage: make_photos.sh folder; prints the file names.
set -euo pipefail
dir="${1:?folder for the images}"
command -v convert >/dev/null || { echo "make_photos.sh needs ImageMagick (apt-get install imagemagick)" >&2; exit 1; }
mkdir -p "$dir"
base="$dir/plasma.miff"
[ -f "$base" ] || convert -size 4000x3000 -seed 17 plasma:fractal -blur 0x1 "$base"
make() { # name, ImageMagick options and output format
  local out="$dir/$1.png"
  shift
  [ -s "$out" ] || convert "$@" "${FORMAT}:$out" || { rm -f "$out"; exit 1; }
  echo "$out"
}
FORMAT=PNG24 make photo_rgb8 "$base" -depth 8
FORMAT=PNG24 make photo_rgb8_adam7 "$base" -depth 8 -interlace PNG
FORMAT=PNG48 make photo_rgb16 "$base" -depth 16
FORMAT=PNG8 make photo_palette "$base" -dither None -colors 256
FORMAT=PNG make photo_gray8 "$base" -colorspace Gray -type Grayscale -depth 8
FORMAT=PNG32 make photo_rgba8 "$base" -depth 8 \( "$base" -colorspace Gray -level 20%,80% -blur 0x8 \) \
  -alpha off -compose CopyOpacity -composite
FORMAT=PNG32 make gradient_rgba8 -size 4000x3000 -seed 5 gradient:'#203060-#f0c080' -attenuate 0.6 \
  +noise Gaussian \( -size 3000x4000 gradient:white-'#202020' -rotate 90 \) -alpha off \
  -compose CopyOpacity -composite -depth 8
