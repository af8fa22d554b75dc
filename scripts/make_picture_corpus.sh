#!/usr/bin/env bash
# Writes the picture corpus of the picture tests into DIR: one drawing saved
# by ImageMagick in every kind and variant the picture readers take (BMP of
# every depth and header, run-length BMP, JPEG baseline, progressive, grey,
# CMYK, subsampled, arithmetic-coded and EXIF-turned, PNG, GIF, TIFF, WebP),
# and beside each FILE a reference rendering FILE.ref.png made by
# ImageMagick (turned upright, transparency over white).
#   scripts/make_picture_corpus.sh DIR
set -euo pipefail
dir=${1:?usage: make_picture_corpus.sh DIR}
mkdir -p "$dir"
cd "$dir"
# A drawing with an asymmetric mark, so that turned or mirrored results show.
convert -size 120x80 gradient:red-blue -fill white -draw "rectangle 10,10 40,30" \
  -fill black -draw "circle 90,50 100,60" -fill yellow -draw "rectangle 0,70 20,79" src.png
make() { # make [FORMAT:]NAME convert-options...
  local out=$1
  shift
  convert src.png "$@" "$out"
}
make BMP3:bmp24.bmp
make BMP3:bmp8.bmp -type Palette
make BMP3:bmp8-rle.bmp -type Palette -compress RLE
make BMP3:bmp16colours-rle.bmp -colors 16 -compress RLE
make BMP3:bmp4.bmp -colors 16
make BMP3:bmp1.bmp -type Bilevel
make BMP:bmp565.bmp -define bmp:subtype=RGB565
make BMP:bmp555.bmp -define bmp:subtype=RGB555
make BMP:bmp32-alpha.bmp -alpha set -channel A -evaluate set 60% +channel
make BMP2:bmp-core.bmp
make BMP:bmp-v5.bmp
make baseline.jpg -quality 90
make progressive.jpg -interlace Plane
make grey.jpg -colorspace Gray
make grey-progressive.jpg -colorspace Gray -interlace Plane
make cmyk.jpg -colorspace CMYK
make sampling444.jpg -sampling-factor 1x1
make sampling422.jpg -sampling-factor 2x1
make sampling420.jpg -sampling-factor 2x2
make arithmetic.jpg -define jpeg:arithmetic-coding=true
make low-quality.jpg -quality 20
# EXIF orientation: an APP1 segment saying how the camera was held, put
# right after the start of a plain JPEG.
with_orientation() { # with_orientation VALUE OUT
  {
    printf '\xff\xd8\xff\xe1\x00\x22Exif\x00\x00II*\x00\x08\x00\x00\x00\x01\x00'
    printf '\x12\x01\x03\x00\x01\x00\x00\x00'
    printf "\\x$(printf '%02x' "$1")"
    printf '\x00\x00\x00\x00\x00\x00\x00'
    tail -c +3 plain-for-exif.jpg
  } >"$2"
}
make plain-for-exif.jpg
with_orientation 6 exif-right-top.jpg
with_orientation 3 exif-bottom-right.jpg
with_orientation 8 exif-left-bottom.jpg
with_orientation 5 exif-left-top.jpg
rm plain-for-exif.jpg
make rgb.png
make rgba.png -alpha set -channel A -evaluate set 50% +channel
make PNG8:palette.png -type Palette
make grey.png -colorspace Gray
make PNG48:deep.png -depth 16
make interlaced.png -interlace PNG
make plain.gif
make interlaced.gif -interlace GIF
make none.tif -compress None
make lzw.tif -compress LZW
make zip.tif -compress Zip
make jpeg.tif -compress JPEG
make lossy.webp -quality 80
make lossless.webp -define webp:lossless=true
rm src.png
for f in *; do
  case $f in *.ref.png) continue ;; esac
  convert "$f[0]" -auto-orient -background white -alpha remove -alpha off -colorspace sRGB PNG24:"$f.ref.png"
done
