#!/usr/bin/env bash
# Peak resident memory of quillon-scan on a photo of about 12 megapixels and on a 100-megapixel
# photo made from it (tiled 3 x 3 and cropped), each as a multiple of the decoded RGBA image.
# Needs djpeg and cjpeg (libjpeg-turbo-progs) and GNU time.
#
#   scripts/measure-rss.sh PHOTO.jpg [QUILLON-SCAN]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
photo="${1:?usage: measure-rss.sh PHOTO.jpg [QUILLON-SCAN]}"
scan="${2:-$top/build/cli/quillon-scan}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

djpeg -pnm "$photo" >"$work/photo.ppm"
python3 - "$work/photo.ppm" "$work/big.ppm" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace():
        at += 1
    start = at
    while not data[at:at + 1].isspace():
        at += 1
    fields.append(data[start:at])
width, height = int(fields[1]), int(fields[2])
pixels = data[at + 1:]
side = int((100e6 * width / height) ** 0.5)
big_width, big_height = side, int(100e6 // side)
with open(sys.argv[2], 'wb') as out:
    out.write(b'P6\n%d %d\n255\n' % (big_width, big_height))
    for y in range(big_height):
        row = pixels[(y % height) * width * 3:(y % height + 1) * width * 3]
        out.write((row * (big_width // width + 1))[:big_width * 3])
EOF
cjpeg -quality 90 -outfile "$work/big.jpg" "$work/big.ppm"
rm "$work/big.ppm" "$work/photo.ppm"

printf '%-12s %12s %10s %10s %8s\n' image pixels rgba_MiB peak_MiB ratio
for image in "$photo" "$work/big.jpg"; do
  size="$(python3 -c "
import struct, sys
d = open(sys.argv[1], 'rb').read()
i = 2
while i < len(d):
    marker, length = d[i + 1], struct.unpack('>H', d[i + 2:i + 4])[0]
    if marker in (0xC0, 0xC1, 0xC2):
        h, w = struct.unpack('>HH', d[i + 5:i + 9])
        print(w * h)
        break
    i += 2 + length" "$image")"
  /usr/bin/time -v "$scan" --max-pixels 200000000 "$image" >/dev/null 2>"$work/time.txt" || true
  peak="$(awk -F: '/Maximum resident set size/ {print $2}' "$work/time.txt")"
  awk -v name="$(basename "$image")" -v pixels="$size" -v peak="$peak" 'BEGIN {
    rgba = pixels * 4 / 1048576; mib = peak / 1024
    printf "%-12s %12d %10.1f %10.1f %8.2f\n", name, pixels, rgba, mib, mib / rgba }'
done
