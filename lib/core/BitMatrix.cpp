/*
 * Stores the image as one array of 32-bit words, row after row, with each row starting on a fresh
 * word. Rows can therefore be copied out to a bit array and back as whole words, and searches can
 * skip 32 white pixels at once. Comparison, hashing and the searches read whole words, so the bits
 * past the width must stay 0.
 */
#include "core/BitMatrix.h"

#include <algorithm>
#include <bit>

#include "core/Exceptions.h"

namespace quillon {

TBitMatrix::TBitMatrix(int width, int height) {
  if (width <= 0 || height <= 0)
    throw TInvalidArgumentError("Both dimensions must be greater than 0");
  Fwidth = width;
  Fheight = height;
  // Rounds up to whole words: a width of 40 takes 2 words, leaving 24 unused bits per row.
  FrowSize = (width + 31) >> 5;
  Fbits.assign(static_cast<size_t>(FrowSize) * height, 0);
}

void TBitMatrix::Clear() { std::fill(Fbits.begin(), Fbits.end(), 0u); }

// Only sets bits, so black pixels already in the region or around it stay.
void TBitMatrix::setRegion(int left, int top, int width, int height) {
  if (top < 0 || left < 0) throw TInvalidArgumentError("Left and top must be nonnegative");
  if (height < 1 || width < 1) throw TInvalidArgumentError("Height and width must be at least 1");
  // Compared in 64 bits so huge arguments cannot wrap past the check.
  if (static_cast<int64_t>(top) + height > Fheight || static_cast<int64_t>(left) + width > Fwidth)
    throw TInvalidArgumentError("The region must fit inside the matrix");
  const int right = left + width;
  const int bottom = top + height;
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = Fbits.data() + static_cast<size_t>(y) * FrowSize;
    for (int x = left; x < right; ++x) row[x >> 5] |= 1u << (x & 31);
  }
}

TBitArray& TBitMatrix::getRow(int y, TBitArray& row) const {
  // A longer array is kept at its own size, and clearing it removes old bits beyond this matrix's
  // width.
  if (row.Size() < Fwidth)
    row = TBitArray(Fwidth);
  else
    row.Clear();
  const size_t offset = static_cast<size_t>(y) * FrowSize;
  for (int i = 0; i < FrowSize; ++i) row.setBulk(i << 5, Fbits[offset + i]);
  return row;
}

// Copies FrowSize words, so row must hold at least that many.
void TBitMatrix::setRow(int y, const TBitArray& row) {
  std::copy_n(row.Bits().begin(), FrowSize, Fbits.begin() + static_cast<ptrdiff_t>(y) * FrowSize);
}

// Swaps rows from the outside in, reversing each. Both buffers are exactly Fwidth bits, since
// Reverse mirrors about the array's own size. With height 5, row 2 pairs with itself: both buffers
// hold the same reversed row, so writing it twice does no harm.
void TBitMatrix::Rotate180() {
  TBitArray topRow(Fwidth);
  TBitArray bottomRow(Fwidth);
  for (int i = 0; i < (Fheight + 1) / 2; ++i) {
    getRow(i, topRow);
    getRow(Fheight - 1 - i, bottomRow);
    topRow.Reverse();
    bottomRow.Reverse();
    setRow(i, bottomRow);
    setRow(Fheight - 1 - i, topRow);
  }
}

bool TBitMatrix::Equals(const TBitMatrix& other) const {
  return Fwidth == other.Fwidth && Fheight == other.Fheight && FrowSize == other.FrowSize &&
         Fbits == other.Fbits;
}

// Computed unsigned so that overflow wraps instead of being undefined.
int32_t TBitMatrix::GetHashCode() const {
  uint32_t hash = static_cast<uint32_t>(Fwidth);
  hash = 31 * hash + static_cast<uint32_t>(Fwidth);
  hash = 31 * hash + static_cast<uint32_t>(Fheight);
  hash = 31 * hash + static_cast<uint32_t>(FrowSize);
  for (uint32_t word : Fbits) hash = 31 * hash + word;
  return static_cast<int32_t>(hash);
}

// Finds the first non-zero word in row order, then its lowest bit. With 2 words per row, index 3
// is word 1 of row 1, and a lowest bit of 2 gives x = 34, y = 1.
std::vector<int> TBitMatrix::getTopLeftOnBit() const {
  auto it = std::find_if(Fbits.begin(), Fbits.end(), [](uint32_t w) { return w != 0; });
  if (it == Fbits.end()) return {};
  const int index = static_cast<int>(it - Fbits.begin());
  return {(index % FrowSize) * 32 + std::countr_zero(*it), index / FrowSize};
}

std::vector<int> TBitMatrix::getBottomRightOnBit() const {
  auto it = std::find_if(Fbits.rbegin(), Fbits.rend(), [](uint32_t w) { return w != 0; });
  if (it == Fbits.rend()) return {};
  // Turns the reverse iterator back into a forward index; the last black pixel is then the word's
  // highest set bit.
  const int index = static_cast<int>(Fbits.rend() - it) - 1;
  return {(index % FrowSize) * 32 + 31 - std::countl_zero(*it), index / FrowSize};
}

std::vector<int> TBitMatrix::getEnclosingRectangle() const {
  int left = Fwidth, top = Fheight, right = -1, bottom = -1;
  for (int y = 0; y < Fheight; ++y) {
    const uint32_t* row = Fbits.data() + static_cast<size_t>(y) * FrowSize;
    for (int w = 0; w < FrowSize; ++w) {
      if (row[w] == 0) continue;
      top = std::min(top, y);
      // Rows are visited downwards, so the latest non-empty one is the lowest.
      bottom = y;
      left = std::min(left, w * 32 + std::countr_zero(row[w]));
      right = std::max(right, w * 32 + 31 - std::countl_zero(row[w]));
    }
  }
  if (right < 0) return {};
  return {left, top, right - left, bottom - top};
}

TBitMatrix Inverted(const TBitMatrix& matrix) {
  TBitMatrix inverted(matrix.width(), matrix.height());
  const int rowSize = matrix.rowSize();
  // Bits past the width stay 0, as every writer of whole words must leave them.
  const int tail = matrix.width() & 31;
  // A width of 40 keeps the low 8 bits, 0xFF. A width that fills its last word needs the separate
  // case, as the shift formula would give 0 and erase that word.
  const uint32_t lastWord = tail == 0 ? ~0u : (1u << tail) - 1;
  for (int y = 0; y < matrix.height(); ++y) {
    const uint32_t* from = matrix.rowWords(y);
    uint32_t* to = inverted.rowWords(y);
    for (int w = 0; w < rowSize; ++w) to[w] = ~from[w];
    to[rowSize - 1] &= lastWord;
  }
  return inverted;
}

}  // namespace quillon
