#!/usr/bin/env bash
# The writers matrix: Netpbm files written at test time by the programs
# people have (netpbm, ImageMagick, GraphicsMagick, libvips, Pillow, ffmpeg,
# OpenCV, libjpeg's djpeg, Ghostscript, poppler, libwebp, OpenJPEG, libjxl),
# 8-bit and 16-bit where a writer offers both, with and without a comment
# where it writes one, at two odd widths. Each file goes through brindle:
# - one the plug-in reads must decode to netpbm's own 8-bit reading of it
#   (pamdepth 255), pixel for pixel;
# - one it refuses must get a message that names the expected cause, the
#   same from probe and decode, and the fix the message gives must write a
#   file the plug-in reads with netpbm's pixels of the original.
# Then explanation_sweep runs brindle's explanation of a refusal over every
# cut and one-byte change of every file written (tests/cli/explanation_sweep.cpp).
# Every writer is installed by scripts/setup.sh, so a missing one fails.
# Leaves its table, WORK_DIRECTORY/writers.tsv, and its result line,
# WORK_DIRECTORY/result.txt, from which scripts/writers_doc.sh makes
# docs/writers.md, and the list of the files it checked, relative to
# WORK_DIRECTORY, in WORK_DIRECTORY/pictures.txt (for the declared host
# under Wine, tests/wine/declared_host.cpp).
# Usage: writers_matrix.sh BRINDLE EXPLANATION_SWEEP WORK_DIRECTORY
set -euo pipefail

brindle=$(realpath "$1")
explanation_sweep=$(realpath "$2")
work=$(realpath -m "$3")
header_tool=$(dirname "$(realpath "$0")")/netpbm_header.py
python=/usr/bin/python3   # the system Python, with Debian's Pillow and OpenCV
convert=/usr/bin/convert  # ImageMagick's own, whatever comes first on the PATH
slowest=600               # seconds one writer may take: slow is no failure, a hang is
sizes=("37 23" "7 5")     # odd widths, whose rows the bitmap pads with 1 and 3 bytes
refused_lead="not a picture this plug-in reads: "

tools=(pamdepth bmptopnm pgmnoise rgb3toppm pnmtopnm pnmtoplainpnm ppmtoppm pamtopnm pfmtopam
  "$python" "$convert" gm vips ffmpeg cjpeg djpeg gs pdftoppm cwebp dwebp opj_compress
  opj_decompress cjxl djxl timeout)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh"; exit 1; }
done
"$python" -c 'import PIL, cv2' 2>/dev/null || {
  echo "Pillow or OpenCV is missing from $python: run scripts/setup.sh"
  exit 1
}

declare -A versions=(
  [netpbm]=$(pnmtopnm --version 2>&1 | sed -n 's/.*Netpbm Version: Netpbm //p')
  [ImageMagick]=$("$convert" -version | sed -n '1s/^Version: ImageMagick \([^ ]*\).*/\1/p')
  [GraphicsMagick]=$(gm -version | sed -n '1s/^GraphicsMagick \([^ ]*\).*/\1/p')
  [libvips]=$(vips --version | sed 's/^vips-//')
  [Pillow]=$("$python" -c 'import PIL; print(PIL.__version__)')
  [ffmpeg]=$(ffmpeg -version | sed -n '1s/^ffmpeg version \([^ ]*\).*/\1/p')
  [OpenCV]=$("$python" -c 'import cv2; print(cv2.__version__)')
  [djpeg]=$(djpeg -version 2>&1 | sed -n 's/^libjpeg-turbo version \([^ ]*\).*/\1/p')
  [Ghostscript]=$(gs --version)
  [pdftoppm]=$(pdftoppm -v 2>&1 | sed -n 's/^pdftoppm version //p')
  [dwebp]=$(dwebp -version)
  [opj_decompress]=$(opj_decompress -h 2>&1 | sed -n 's/.*openjp2 library v\([^ .]*\.[^ .]*\.[^ .]*\).*/\1/p')
  [djxl]=$(djxl --version 2>&1 | sed -n 's/^djxl v\([^ ]*\).*/\1/p')
)

rm -rf "$work"
mkdir -p "$work"
table="$work/writers.tsv"
printf 'writer\tversion\toptions\tsize\theader\tverdict\tdetail\n' >"$table"
passed=0
failed=0
written=()

fail() {  # name, why
  echo "FAIL $1: $2"
  failed=$((failed + 1))
}

# Netpbm's 8-bit reading of a file against brindle's decoding of another.
same_pixels() {  # netpbm's file, brindle's file, name for the files made
  pamdepth 255 "$1" >"$3.expected.ppm" 2>/dev/null &&
    "$brindle" decode "$2" "$3.bmp" 2>/dev/null &&
    bmptopnm "$3.bmp" >"$3.decoded.ppm" 2>/dev/null &&
    cmp -s "$3.expected.ppm" "$3.decoded.ppm"
}

# Reads one written file through brindle and holds it to what is expected:
# "accepted", or words of the cause that brindle must name.
check() {  # writer, options, expected, file, size
  local writer=$1 options=$2 expected=$3 file=$4 size=$5
  local name="$writer $options ($size)" header verdict detail message fix
  written+=("$PWD/$file")
  header=$("$python" "$header_tool" "$file")
  if "$brindle" probe "$file" >/dev/null; then
    verdict=accepted
    detail="pixels equal netpbm's"
    if [[ $expected != accepted ]]; then
      fail "$name" "the plug-in reads it; expected a refusal for $expected"
      detail="read, but a refusal was expected"
    elif ! same_pixels "$file" "$file" "$file.check"; then
      fail "$name" "pixels differ from netpbm's"
      detail="pixels differ from netpbm's"
    else
      passed=$((passed + 1))
    fi
  else
    verdict=refused
    message=$("$brindle" decode "$file" "$file.bmp" 2>&1 || true)
    detail=${message#*"$refused_lead"}
    detail=${detail%%; fix: *}
    fix=$(sed -n 's/.*; fix: //p' <<<"$message")
    if [[ $("$brindle" probe "$file" || true) != "$file: not supported: ${message#*"$refused_lead"}" ]]; then
      fail "$name" "probe and decode explain it differently"
    elif [[ $expected == accepted || $detail != *"$expected"* ]]; then
      fail "$name" "expected ${expected}, brindle says: $message"
    elif [[ -n $fix ]] && ! check_fix "$file" "$fix"; then
      fail "$name" "the fix '$fix' does not give a file the plug-in reads with netpbm's pixels"
    else
      passed=$((passed + 1))
      if [[ -n $fix ]]; then detail+="; the fix works"; fi
    fi
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$writer" "${versions[$writer]}" "$options" "$size" \
    "$header" "$verdict" "$detail" >>"$table"
}

# Runs the fix; the file it writes must be read by the plug-in with
# netpbm's pixels of it, and, for a binary PPM, of the original.
check_fix() {  # file, fix
  local fixed=${1%.*}-fixed.ppm
  timeout "$slowest" bash -c "$2" 2>/dev/null &&
    "$brindle" probe "$fixed" >/dev/null &&
    same_pixels "$fixed" "$fixed" "$fixed.check" &&
    { [[ $(head -c 2 "$1") != P6 ]] || same_pixels "$1" "$fixed" "$1.original"; }
}

# Writes a file with one writer's options, then checks it.
run() {  # writer, options, expected, file written, command
  if ! timeout "$slowest" bash -c "$5" >"$4.log" 2>&1 || [[ ! -s $4 ]]; then
    fail "$1 $2 ($size)" "the writer failed: $(tail -n 1 "$4.log")"
    return
  fi
  check "$1" "$2" "$3" "$4" "$size"
}

write_sources() {  # width, height
  for channel in red green blue; do
    pgmnoise -randomseed "$((${#channel} + $1))" -maxval 65535 "$1" "$2" >"$channel.pgm" 2>/dev/null
  done
  rgb3toppm red.pgm green.pgm blue.pgm >src16.ppm 2>/dev/null
  pamdepth 255 src16.ppm >src8.ppm
  # A page with colour areas and a gradient, for the PostScript and PDF readers.
  cat >page.ps <<EOF
%!PS
<< /PageSize [$1 $2] >> setpagedevice
0.9 0.2 0.1 setrgbcolor 0 0 $1 $2 rectfill
0.1 0.3 0.8 setrgbcolor $(($1 / 3)) $(($2 / 4)) $(($1 / 2)) $(($2 / 2)) rectfill
0 1 $1 { /x exch def x $1 div 0.5 0.2 setrgbcolor x $(($2 * 3 / 4)) 1 $(($2 / 4 + 1)) rectfill } for
showpage
EOF
  cat >pillow_save.py <<'EOF'
import sys
from PIL import Image
Image.open(sys.argv[2]).convert(sys.argv[1]).save(sys.argv[3], format="PPM")
EOF
  cat >opencv_save.py <<'EOF'
import sys, cv2
picture = cv2.imread(sys.argv[1], cv2.IMREAD_UNCHANGED)
cv2.imwrite(sys.argv[2], picture, [cv2.IMWRITE_PXM_BINARY, int(sys.argv[3])])
EOF
}

export python convert
for size in "${sizes[@]}"; do
  read -r width height <<<"$size"
  size="$width x $height"
  mkdir -p "$work/${width}x$height"
  cd "$work/${width}x$height"
  write_sources "$width" "$height"

  run netpbm "pnmtopnm, 8-bit" accepted netpbm-8.ppm "pnmtopnm src8.ppm >netpbm-8.ppm"
  run netpbm "pnmtopnm, 16-bit" accepted netpbm-16.ppm "pnmtopnm src16.ppm >netpbm-16.ppm"
  run netpbm "pnmtoplainpnm" "plain-text PPM (P3)" netpbm-plain.ppm \
    "pnmtoplainpnm src8.ppm >netpbm-plain.ppm"

  run ImageMagick "-depth 8" accepted im-8.ppm '$convert src8.ppm -depth 8 im-8.ppm'
  run ImageMagick "-depth 16" accepted im-16.ppm '$convert src16.ppm -depth 16 im-16.ppm'
  run ImageMagick "-comment TEXT" accepted im-comment.ppm \
    '$convert -comment "written by ImageMagick" src8.ppm im-comment.ppm'
  run ImageMagick "-comment of two lines" "more than one comment line" im-comment2.ppm \
    '$convert -comment "$(printf "line one\nline two")" src8.ppm im-comment2.ppm'
  run ImageMagick "a commented PPM saved again" "more than one comment line" im-resaved.ppm \
    '$convert im-comment.ppm im-resaved.ppm'
  run ImageMagick "-compress none" "plain-text PPM (P3)" im-plain.ppm \
    '$convert src8.ppm -compress none im-plain.ppm'
  run ImageMagick "-colorspace gray, .pgm" "greyscale PGM (P5)" im-grey.pgm \
    '$convert src8.ppm -colorspace gray im-grey.pgm'
  run ImageMagick ".pam" "PAM (P7)" im.pam '$convert src8.ppm im.pam'

  run GraphicsMagick "-depth 8" accepted gm-8.ppm "gm convert src8.ppm -depth 8 gm-8.ppm"
  run GraphicsMagick "-depth 16" accepted gm-16.ppm "gm convert src16.ppm -depth 16 gm-16.ppm"
  run GraphicsMagick "-comment TEXT" accepted gm-comment.ppm \
    'gm convert -comment "written by GraphicsMagick" src8.ppm gm-comment.ppm'
  run GraphicsMagick "-comment of two lines" "more than one comment line" gm-comment2.ppm \
    'gm convert -comment "$(printf "line one\nline two")" src8.ppm gm-comment2.ppm'
  run GraphicsMagick "a commented PPM saved again" "blank line after the comment" \
    gm-resaved.ppm "gm convert gm-comment.ppm gm-resaved.ppm"

  run libvips "vips copy, 8-bit" accepted vips-8.ppm "vips copy src8.ppm vips-8.ppm"
  run libvips "vips copy, 16-bit" accepted vips-16.ppm "vips copy src16.ppm vips-16.ppm"
  run libvips "ppmsave --strip" accepted vips-strip.ppm "vips ppmsave src8.ppm vips-strip.ppm --strip"
  run libvips "ppmsave --ascii" "plain-text PPM (P3)" vips-plain.ppm \
    "vips ppmsave src8.ppm vips-plain.ppm --ascii"
  run libvips "ppmsave --format pgm" "greyscale PGM (P5)" vips-grey.pgm \
    "vips colourspace src8.ppm grey.v b-w && vips ppmsave grey.v vips-grey.pgm --format pgm"
  run libvips "ppmsave --format pfm" "float PFM (PF)" vips-float.pfm \
    "vips ppmsave src8.ppm vips-float.pfm --format pfm"
  run libvips "ppmsave --format pfm --strip" "float PFM (PF)" vips-float-strip.pfm \
    "vips ppmsave src8.ppm vips-float-strip.pfm --format pfm --strip"

  run Pillow "mode RGB" accepted pillow-rgb.ppm '$python pillow_save.py RGB src8.ppm pillow-rgb.ppm'
  run Pillow "mode L" "greyscale PGM (P5)" pillow-l.pgm '$python pillow_save.py L src8.ppm pillow-l.pgm'
  run Pillow "mode I (16-bit)" "greyscale PGM (P5)" pillow-i.pgm \
    '$python pillow_save.py I src8.ppm pillow-i.pgm'
  run Pillow "mode 1" "bitmap PBM (P4)" pillow-1.pbm '$python pillow_save.py 1 src8.ppm pillow-1.pbm'

  run ffmpeg "-pix_fmt rgb24" accepted ffmpeg-8.ppm \
    "ffmpeg -nostdin -v error -i src8.ppm -pix_fmt rgb24 ffmpeg-8.ppm"
  run ffmpeg "-pix_fmt rgb48be" accepted ffmpeg-16.ppm \
    "ffmpeg -nostdin -v error -i src16.ppm -pix_fmt rgb48be ffmpeg-16.ppm"
  run ffmpeg "-pix_fmt gray, .pgm" "greyscale PGM (P5)" ffmpeg-grey.pgm \
    "ffmpeg -nostdin -v error -i src8.ppm -pix_fmt gray ffmpeg-grey.pgm"
  run ffmpeg "-c:v pam" "PAM (P7)" ffmpeg.pam "ffmpeg -nostdin -v error -i src8.ppm -c:v pam ffmpeg.pam"

  run OpenCV "imwrite, uint8" accepted opencv-8.ppm '$python opencv_save.py src8.ppm opencv-8.ppm 1'
  run OpenCV "imwrite, uint16" accepted opencv-16.ppm \
    '$python opencv_save.py src16.ppm opencv-16.ppm 1'
  run OpenCV "IMWRITE_PXM_BINARY 0" "plain-text PPM (P3)" opencv-plain.ppm \
    '$python opencv_save.py src8.ppm opencv-plain.ppm 0'

  run djpeg "from a JPEG" accepted djpeg.ppm "cjpeg src8.ppm >picture.jpg && djpeg picture.jpg >djpeg.ppm"
  run djpeg "-grayscale" "greyscale PGM (P5)" djpeg-grey.pgm "djpeg -grayscale picture.jpg >djpeg-grey.pgm"

  gs_options="-q -dSAFER -dBATCH -dNOPAUSE -r72 -g${width}x$height"
  run Ghostscript "-sDEVICE=ppmraw" accepted gs.ppm "gs $gs_options -sDEVICE=ppmraw -o gs.ppm page.ps"
  run Ghostscript "-sDEVICE=pgmraw" "greyscale PGM (P5)" gs-grey.pgm \
    "gs $gs_options -sDEVICE=pgmraw -o gs-grey.pgm page.ps"
  run Ghostscript "-sDEVICE=ppm" "plain-text PPM (P3)" gs-plain.ppm \
    "gs $gs_options -sDEVICE=ppm -o gs-plain.ppm page.ps"

  pdf_options="-singlefile -scale-to-x $width -scale-to-y $height"
  run pdftoppm "default" accepted pdftoppm.ppm \
    "gs -q -dSAFER -sDEVICE=pdfwrite -o page.pdf page.ps && pdftoppm $pdf_options page.pdf pdftoppm"
  run pdftoppm "-gray" "greyscale PGM (P5)" pdftoppm-grey.pgm \
    "pdftoppm -gray $pdf_options page.pdf pdftoppm-grey"
  run pdftoppm "-mono" "bitmap PBM (P4)" pdftoppm-mono.pbm \
    "pdftoppm -mono $pdf_options page.pdf pdftoppm-mono"

  run dwebp "-ppm" accepted dwebp.ppm "cwebp -quiet src8.ppm -o picture.webp && dwebp -quiet picture.webp -ppm -o dwebp.ppm"
  run dwebp "-pam" "PAM (P7)" dwebp.pam "dwebp -quiet picture.webp -pam -o dwebp.pam"

  run opj_decompress "8-bit" accepted opj-8.ppm \
    "opj_compress -n 2 -i src8.ppm -o picture8.j2k && opj_decompress -i picture8.j2k -o opj-8.ppm"
  run opj_decompress "16-bit" accepted opj-16.ppm \
    "opj_compress -n 2 -i src16.ppm -o picture16.j2k && opj_decompress -i picture16.j2k -o opj-16.ppm"

  run djxl "8-bit" accepted djxl-8.ppm "cjxl -q 100 src8.ppm picture8.jxl && djxl picture8.jxl djxl-8.ppm"
  run djxl "16-bit" accepted djxl-16.ppm "cjxl -q 100 src16.ppm picture16.jxl && djxl picture16.jxl djxl-16.ppm"
done

printf '%s\n' "${written[@]#"$work/"}" >"$work/pictures.txt"
"$explanation_sweep" "${written[@]}" || fail "explanation sweep" "brindle's explanation fails on a cut or changed header"
echo "$passed passed, $failed failed" | tee "$work/result.txt"
((failed == 0 && passed > 0))
