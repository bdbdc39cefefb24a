#!/usr/bin/env bash
# The package as a user meets it, from a Release build (argument 1, default build/) that has
# the Python module: install into a prefix, build the example against it with the CMake
# package and with pkg-config, install the Python module into a virtual environment with pip
# and read a photo-like image with a three-line script, install it into another one with
# CMake and run the module's tests there, and scan a folder with the installed quillon-scan. With a second argument, a build made
# with -DBUILD_SHARED_LIBS=ON, also checks the shared library's SONAME and exported symbols.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
shared="${2:+$(cd "$2" && pwd)}"
python="${PYTHON:-/usr/bin/python3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
steps=0
step() { steps=$((steps + 1)); echo "== package: $*"; }
expect() {  # expect WHAT TEXT OUTPUT: OUTPUT holds the line TEXT
  if ! grep -qxF -- "$2" <<<"$3"; then
    echo "package: $1: expected the line '$2' in:" >&2
    echo "$3" >&2
    exit 1
  fi
}

step "install into $prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in include/quillon/ReadBarcodes.h include/quillon/ImageFile.h include/quillon/Version.h \
         lib/libquillon.a lib/libquillon_image.a \
         lib/cmake/Quillon/QuillonConfig.cmake lib/cmake/Quillon/QuillonConfigVersion.cmake \
         lib/pkgconfig/quillon.pc lib/pkgconfig/quillon-image.pc \
         bin/quillon-scan share/man/man1/quillon-scan.1; do
  [ -e "$prefix/$f" ] || { echo "package: $f is not installed" >&2; exit 1; }
done
if ls "$prefix/include" | grep -qv '^quillon$' || ls "$prefix/include/quillon" | grep -qv '\.h$'; then
  echo "package: more than the public headers installed" >&2
  exit 1
fi

if grep -q '^QUILLON_BUILD_APP:BOOL=ON' "$build/CMakeCache.txt"; then
  step "the reader window: program, desktop entry, icon"
  for f in bin/quillon-reader share/applications/quillon-reader.desktop \
           share/icons/hicolor/scalable/apps/quillon-reader.svg; do
    [ -e "$prefix/$f" ] || { echo "package: $f is not installed" >&2; exit 1; }
  done
  desktop-file-validate "$prefix/share/applications/quillon-reader.desktop"
  "$python" -c 'import sys, xml.etree.ElementTree as e
assert e.parse(sys.argv[1]).getroot().tag == "{http://www.w3.org/2000/svg}svg"' \
    "$prefix/share/icons/hicolor/scalable/apps/quillon-reader.svg"
  version="$(sed -n 's/^#define QUILLON_VERSION_STRING "\(.*\)"$/\1/p' "$prefix/include/quillon/Version.h")"
  expect "quillon-reader --version" "quillon-reader $version" \
    "$(QT_QPA_PLATFORM=offscreen "$prefix/bin/quillon-reader" --version 2>/dev/null)"
fi

step "example with find_package(Quillon)"
cmake -S "$top/examples" -B "$work/example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/example" >/dev/null
expect "example (CMake)" "QR_CODE: Hello from Quillon" \
  "$("$work/example/read_barcodes" "$top/samples/qr-hello.png")"

step "example with pkg-config"
flags="$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs quillon-image)"
# shellcheck disable=SC2086
c++ -std=c++17 -O2 "$top/examples/read_barcodes.cpp" -o "$work/read_barcodes" $flags
expect "example (pkg-config)" "EAN_13: 5901234123457" \
  "$("$work/read_barcodes" "$top/samples/ean13-addon.png" ean13)"

step "Python module: pip install into a virtual environment"
"$python" -m venv --system-site-packages "$work/venv"
(cd "$work" && QUILLON_BUILD_DIR="$build" "$work/venv/bin/pip" install -q --no-build-isolation \
  --no-deps --no-index "$top/python")
rm -rf "$top/python/build" "$top"/python/*.egg-info
# A photo-like picture of a sample: tilted, unevenly lit, blurred, noisy, saved as JPEG.
"$work/venv/bin/python" - "$top/samples/qr-url.png" "$work/photo.jpg" <<'PY'
import sys
import numpy as np
from PIL import Image, ImageFilter
symbol = Image.open(sys.argv[1]).convert("RGBA").convert("L").resize((360, 360), Image.BILINEAR)
scene = Image.new("L", (640, 480), 200)
scene.paste(symbol.rotate(11, Image.BICUBIC, expand=True, fillcolor=255), (110, 28))
pixels = np.asarray(scene.filter(ImageFilter.GaussianBlur(1.2)), np.float32)
pixels *= np.linspace(0.65, 1.0, 640)[np.newaxis, :]
pixels += np.random.default_rng(7).normal(0, 9, pixels.shape)
Image.fromarray(np.clip(pixels, 0, 255).astype(np.uint8)).save(sys.argv[2], quality=80)
PY
cat > "$work/read.py" <<'PY'
import quillon, sys
from PIL import Image
print(*[b.text for b in quillon.read_barcodes(Image.open(sys.argv[1]))], sep="\n")
PY
expect "three-line script" "https://example.com/quillon?scan=1" \
  "$(cd "$work" && "$work/venv/bin/python" read.py photo.jpg)"

step "Python module: cmake --install into a virtual environment, its tests there"
"$python" -m venv --system-site-packages "$work/venv-cmake"
cmake --install "$build" --component python --prefix "$work/venv-cmake" >/dev/null
(cd "$work" && QUILLON_SOURCE_DIR="$top" QUILLON_SCAN_BINARY="$prefix/bin/quillon-scan" \
  "$work/venv-cmake/bin/python" -m pytest -q -p no:cacheprovider "$top/python/tests")

step "quillon-scan on a folder"
mkdir -p "$work/scans/more"
cp "$top"/samples/*.png "$work/scans/"
cp "$work/photo.jpg" "$work/scans/more/"
json="$("$prefix/bin/quillon-scan" -r -j 2 --json "$work/scans")"
files=$(( $(ls "$top"/samples/*.png | wc -l) + 1 ))
found="$(grep -c '"found":true' <<<"$json" || true)"
if [ "$found" -ne "$files" ]; then
  echo "package: quillon-scan read $found of $files images:" >&2
  echo "$json" >&2
  exit 1
fi

step "quillon-batch from the pip install: the same folder on a local cluster"
"$work/venv/bin/quillon-batch" --workers 2 --no-progress -o "$work/batch.jsonl" "$work/scans" \
  2>"$work/batch.log" || { cat "$work/batch.log" >&2; exit 1; }
batch_found="$(grep -c '"found":true' "$work/batch.jsonl" || true)"
if [ "$batch_found" -ne "$files" ]; then
  echo "package: quillon-batch read $batch_found of $files images" >&2
  cat "$work/batch.jsonl" "$work/batch.log" >&2
  exit 1
fi

step "the library alone: nothing but a C++ compiler and iconv"
# Every front end off: the configuration must look for no package, the build must give the
# installed library, and a program must build and read against it.
cmake -S "$top" -B "$work/alone" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_BUILD_CLI=OFF \
  -DQUILLON_BUILD_APP=OFF -DQUILLON_BUILD_PYTHON=OFF -DQUILLON_BUILD_TESTS=OFF \
  -DQUILLON_BUILD_BENCH=OFF -DQUILLON_BUILD_FUZZ=OFF \
  --trace-format=json-v1 --trace-redirect="$work/alone.trace" >/dev/null
lookups="$("$python" - "$top" "$work/alone.trace" <<'PY'
import json, sys
top, trace = sys.argv[1], sys.argv[2]
wanted = {"find_package", "pkg_check_modules", "pkg_search_module", "find_library", "find_path",
          "find_file", "find_program"}
for line in open(trace):
    event = json.loads(line)
    if event.get("cmd", "").lower() in wanted and event.get("file", "").startswith(top + "/"):
        print(f'{event["file"]}:{event["line"]}: {event["cmd"]}({" ".join(event["args"])})')
PY
)"
if [ -n "$lookups" ]; then
  echo "package: the library alone looks for packages:" >&2
  echo "$lookups" >&2
  exit 1
fi
cmake --build "$work/alone" >/dev/null
cmake --install "$work/alone" --prefix "$work/alone-prefix" >/dev/null
if [ -e "$work/alone-prefix/include/quillon/ImageFile.h" ]; then
  echo "package: the library alone installs the image-file header without its library" >&2
  exit 1
fi
cat > "$work/alone.cpp" <<'CPP'
#include <quillon/ReadBarcodes.h>
#include <quillon/Version.h>
#include <iostream>
#include <vector>
int main() {
  const std::vector<unsigned char> white(64 * 48, 255);
  const quillon::ImageView image(white.data(), 64, 48, quillon::ImageFormat::GREY);
  std::cout << quillon::Version() << " " << quillon::ReadBarcodes(image).size() << "\n";
}
CPP
# shellcheck disable=SC2046
c++ -std=c++17 "$work/alone.cpp" -o "$work/alone-program" \
  $(PKG_CONFIG_PATH="$work/alone-prefix/lib/pkgconfig" pkg-config --cflags --libs quillon)
version="$(sed -n 's/^#define QUILLON_VERSION_STRING "\(.*\)"/\1/p' "$prefix/include/quillon/Version.h")"
expect "library alone" "$version 0" "$("$work/alone-program")"

if [ -n "$shared" ]; then
  step "shared library"
  lib="$shared/lib/libquillon.so"
  major="$(sed -n 's/^#define QUILLON_VERSION_MAJOR //p' "$shared/include/quillon/Version.h")"
  readelf -d "$lib" | grep -q "SONAME.*\[libquillon\.so\.$major\]" ||
    { echo "package: $lib has no SONAME libquillon.so.$major" >&2; exit 1; }
  # Only the public API: quillon's own functions and classes and quillon::Error's type data.
  others="$(nm -D --defined-only -C "$lib" | cut -d' ' -f3- |
            grep -vE '^(quillon::|(typeinfo|typeinfo name|vtable) for quillon::Error$)' |
            grep -vE '^_(init|fini)$' || true)"
  internal="$(nm -D --defined-only -C "$lib" | grep -E ' quillon::[TI][A-Z]' || true)"
  if [ -n "$others$internal" ]; then
    echo "package: $lib exports more than the public API:" >&2
    echo "$others$internal" >&2
    exit 1
  fi
  # Installed, every program and module on the shared library finds it without
  # LD_LIBRARY_PATH.
  cmake --install "$shared" --prefix "$work/shared-prefix" >/dev/null
  while IFS= read -r -d '' file; do
    if ldd "$file" 2>/dev/null | grep -q 'libquillon.*not found'; then
      echo "package: installed $file does not find libquillon:" >&2
      ldd "$file" >&2
      exit 1
    fi
  done < <(find "$work/shared-prefix/bin" "$work/shared-prefix/lib" -type f \( -perm -u+x -o -name '*.so' \) -print0)
fi
echo "package: $steps passed, 0 failed"
