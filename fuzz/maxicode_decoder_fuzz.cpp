// The MaxiCode decoder on input: with the first byte's high bit the rest is a module grid
// (33 rows of 30, eight modules a byte, most significant bit first, missing ones light);
// otherwise the 144 codewords are the next bytes' low six bits (missing ones 0).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "maxicode/MaxiCodeDecoder.h"
#include "maxicode/MaxiCodeGrid.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<int> codewords(kMaxiCodeCodewords, 0);
  if (data[0] & 0x80) {
    TBitMatrix grid(kMaxiCodeColumns, kMaxiCodeRows);
    const size_t bits = (size - 1) * 8;
    for (int row = 0; row < kMaxiCodeRows; ++row)
      for (int column = 0; column < kMaxiCodeColumns; ++column) {
        const size_t i = static_cast<size_t>(row) * kMaxiCodeColumns + column;
        if (i < bits && ((data[1 + i / 8] >> (7 - i % 8)) & 1)) grid.SetBit(column, row, true);
      }
    codewords = MaxiCodeCodewords(grid);
  } else {
    for (size_t i = 0; i < codewords.size() && i + 1 < size; ++i) codewords[i] = data[i + 1] & 0x3F;
  }
  if (const auto content = DecodeMaxiCode(codewords)) {
    if (!fuzz::IsValidUtf8(content->text)) std::abort();
    if (content->mode < 2 || content->mode > 6) std::abort();
  }
  return 0;
}
