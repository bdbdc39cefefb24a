/*
 * Reads up to 32 bits in three steps: the rest of a partly read byte, then whole bytes, then the
 * top bits of the next one. BitOffset and ByteOffset carry the position from call to call.
 */
#include "qrcode/decoder/BitSource.h"

#include <string>

#include "core/Exceptions.h"

namespace quillon {

int TBitSource::readBits(int numBits) {
  // Checked before anything moves, so a refused read leaves the position unchanged.
  if (numBits < 1 || numBits > 32 || numBits > available())
    throw TInvalidArgumentError(std::to_string(numBits) + "numBits");
  uint32_t result = 0;
  if (BitOffset > 0) {
    const int bitsLeft = 8 - BitOffset;
    const int toRead = numBits < bitsLeft ? numBits : bitsLeft;
    const int bitsToNotRead = bitsLeft - toRead;
    // With BitOffset 3 and numBits 2, five bits are left and three stay unread, so the mask is
    // 0x03 << 3 = 0x18.
    const int mask = (0xFF >> (8 - toRead)) << bitsToNotRead;
    result = static_cast<uint32_t>((bytes[ByteOffset] & mask) >> bitsToNotRead);
    numBits -= toRead;
    BitOffset += toRead;
    if (BitOffset == 8) {
      BitOffset = 0;
      ++ByteOffset;
    }
  }
  if (numBits > 0) {
    while (numBits >= 8) {
      result = (result << 8) | bytes[ByteOffset];
      ++ByteOffset;
      numBits -= 8;
    }
    if (numBits > 0) {
      const int bitsToNotRead = 8 - numBits;
      const int mask = (0xFF >> bitsToNotRead) << bitsToNotRead;
      result = (result << numBits) | static_cast<uint32_t>((bytes[ByteOffset] & mask) >> bitsToNotRead);
      BitOffset += numBits;
    }
  }
  return static_cast<int>(result);
}

}  // namespace quillon
