// The QR decoder on a module grid from the input: one byte picks the dimension (a valid QR
// dimension, or with the high bit any side up to 200), one the hints, the rest are the modules
// row by row, eight a byte, most significant bit first, missing ones light.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "qrcode/decoder/QRDecoder.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int dimension = (data[0] & 0x80) ? data[0] % 0x80 + data[1] % 73 + 1
                                         : 17 + 4 * (data[0] % 40 + 1);
  const uint8_t flags = data[1];
  const uint8_t* modules = data + 2;
  const size_t moduleBits = (size - 2) * 8;
  TBitMatrix bits(dimension);
  for (int y = 0; y < dimension; ++y) {
    for (int x = 0; x < dimension; ++x) {
      const size_t i = static_cast<size_t>(y) * dimension + x;
      if (i < moduleBits && ((modules[i / 8] >> (7 - i % 8)) & 1)) bits.SetBit(x, y, true);
    }
  }
  THintDictionary hints;
  if (flags & 1) hints.Add(TDecodeHintType::CHARACTER_SET, std::string("SJIS"));
  if (flags & 2) hints.Add(TDecodeHintType::TRY_HARDER);
  TQRDecoder decoder;
  fuzz::ExpectOnlyMalformedDataReports([&] {
    const auto result = decoder.decode(bits, (flags & 3) ? &hints : nullptr);
    if (result && !fuzz::IsValidUtf8(result->Text())) std::abort();
  });
  return 0;
}
