// The Aztec decoder on input: with the first byte's high bit the rest is a data bit stream
// (already unstuffed), most significant bit first; otherwise the first byte picks the side
// of a module grid (odd, 11 to 151) and the rest are its modules row by row, eight a byte,
// missing ones light.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "aztec/AztecDecoder.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t bits = (size - 1) * 8;
  auto bit = [&](size_t i) { return i < bits && ((data[1 + i / 8] >> (7 - i % 8)) & 1) != 0; };
  if (data[0] & 0x80) {
    std::vector<bool> stream(bits);
    for (size_t i = 0; i < bits; ++i) stream[i] = bit(i);
    if (const auto message = DecodeAztecBits(stream))
      if (!fuzz::IsValidUtf8(message->text)) std::abort();
    return 0;
  }
  const int side = 11 + 2 * (data[0] % 71);
  TBitMatrix grid(side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) grid.SetBit(x, y, bit(static_cast<size_t>(y) * side + x));
  if (const auto content = DecodeAztecGrid(grid)) {
    if (!fuzz::IsValidUtf8(content->message.text)) std::abort();
    if (AztecSymbolSize(content->mode.layers, content->mode.compact) != side) std::abort();
  }
  return 0;
}
