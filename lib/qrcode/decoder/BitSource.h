#pragma once

#include "core/ResultMetadataType.h"

namespace quillon {

// Reads bits from a byte array, most significant bit first. Holds its own copy of the bytes.
class TBitSource {
 public:
  explicit TBitSource(TByteArray bytes) : bytes(std::move(bytes)) {}

  // The number of bits not yet read.
  int available() const { return 8 * (static_cast<int>(bytes.size()) - ByteOffset) - BitOffset; }
  // The next numBits bits as an unsigned value, the first bit read most significant.
  // numBits outside 1 .. 32 or above available() raises TInvalidArgumentError whose message
  // is numBits followed by "numBits".
  int readBits(int numBits);

  int getBitOffset() const { return BitOffset; }
  int getByteOffset() const { return ByteOffset; }

 private:
  TByteArray bytes;
  int BitOffset = 0;
  int ByteOffset = 0;
};

}  // namespace quillon
