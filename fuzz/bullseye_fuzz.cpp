// The bullseye readers (Aztec and MaxiCode) on a black matrix from the input: the first byte is the width less
// one, the rest are the pixels row by row, eight a byte, most significant bit first; the
// height is what the bytes fill. Aztec also gets a greyscale of the same pixels, shaded by
// the input's bytes, for its second reading.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "aztec/AztecDetector.h"
#include "core/RGBLuminanceSource.h"
#include "maxicode/MaxiCodeDetector.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = data[0] + 1;
  const size_t bits = (size - 1) * 8;
  const int height = static_cast<int>(bits / static_cast<size_t>(width));
  if (height < 1) return 0;
  TBitMatrix image(width, height);
  auto grey = std::make_shared<TLuminances>(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      const bool dark = (data[1 + i / 8] >> (7 - i % 8)) & 1;
      if (dark) image.SetBit(x, y, true);
      (*grey)[i] = static_cast<uint8_t>((dark ? 40 : 200) + data[1 + (i * 7) % (size - 1)] % 48);
    }
  const TRGBLuminanceSource luminance(grey, width, height);
  for (const AztecDetected& symbol : ReadAztecSymbols(image, true, &luminance)) {
    if (!fuzz::IsValidUtf8(symbol.content.message.text)) std::abort();
    for (const PointF& p : symbol.corners)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
  }
  for (const MaxiCodeDetected& symbol : ReadMaxiCodeSymbols(image, true)) {
    if (!fuzz::IsValidUtf8(symbol.content.text)) std::abort();
    for (const PointF& p : symbol.corners)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
  }
  return 0;
}
