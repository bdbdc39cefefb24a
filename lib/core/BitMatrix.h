#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/BitArray.h"

namespace quillon {

// A black-and-white image or module grid, packed 32 bits to a word row by row, least
// significant bit first; a set bit is black. A plain value: copy it with Clone.
class TBitMatrix {
 public:
  // Raises TInvalidArgumentError "Both dimensions must be greater than 0".
  TBitMatrix(int width, int height);
  explicit TBitMatrix(int dimension) : TBitMatrix(dimension, dimension) {}

  int width() const { return Fwidth; }
  int height() const { return Fheight; }
  int rowSize() const { return FrowSize; }
  const std::vector<uint32_t>& Bits() const { return Fbits; }

  // REQUIRES for the bit operations: 0 <= x < width(), 0 <= y < height().
  bool GetBit(int x, int y) const {
    return (Fbits[static_cast<size_t>(y) * FrowSize + (x >> 5)] >> (x & 31)) & 1u;
  }
  // Sets the bit when value is true; false leaves it as it is.
  void SetBit(int x, int y, bool value) {
    if (value) Fbits[static_cast<size_t>(y) * FrowSize + (x >> 5)] |= 1u << (x & 31);
  }
  // The rowSize() words of row y, for writers that fill whole words at a time; bits at and
  // past width() must stay 0. REQUIRES: 0 <= y < height().
  uint32_t* rowWords(int y) { return Fbits.data() + static_cast<size_t>(y) * FrowSize; }
  const uint32_t* rowWords(int y) const { return Fbits.data() + static_cast<size_t>(y) * FrowSize; }
  void flip(int x, int y) { Fbits[static_cast<size_t>(y) * FrowSize + (x >> 5)] ^= 1u << (x & 31); }
  void Clear();
  // Sets the block; raises TInvalidArgumentError when it is not a non-empty region inside.
  void setRegion(int left, int top, int width, int height);
  // Row y into row, which is cleared and reused when at least width() bits, else replaced.
  TBitArray& getRow(int y, TBitArray& row) const;
  // Copies the first rowSize() words of row into row y.
  void setRow(int y, const TBitArray& row);
  void Rotate180();
  TBitMatrix Clone() const { return *this; }

  bool Equals(const TBitMatrix& other) const;
  bool operator==(const TBitMatrix& other) const { return Equals(other); }
  int32_t GetHashCode() const;

  // [x, y] of the first set bit in storage order, empty when none.
  std::vector<int> getTopLeftOnBit() const;
  // [x, y] of the last set bit in storage order, empty when none.
  std::vector<int> getBottomRightOnBit() const;
  // [left, top, width - 1, height - 1] of the set bits, empty when none.
  std::vector<int> getEnclosingRectangle() const;

 private:
  std::vector<uint32_t> Fbits;
  int Fheight;
  int FrowSize;
  int Fwidth;
};

// The matrix with every bit flipped: light on dark seen as dark on light.
TBitMatrix Inverted(const TBitMatrix& matrix);

}  // namespace quillon
