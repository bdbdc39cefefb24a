#pragma once

#include <cstdint>
#include <vector>

namespace quillon {

// A row of bits packed 32 to a word, least significant bit first; a set bit is a black pixel.
// Rows are reused across a scan: callers pass the same array back to avoid allocation.
class TBitArray {
 public:
  TBitArray() : Fsize(0), FBits(1, 0) {}
  explicit TBitArray(int size);  // size <= 0 gives an empty array.

  int Size() const { return Fsize; }
  int SizeInBytes() const { return (Fsize + 7) >> 3; }
  const std::vector<uint32_t>& Bits() const { return FBits; }

  bool GetBit(int i) const { return (FBits[i >> 5] >> (i & 31)) & 1u; }  // REQUIRES: 0 <= i < Size()
  // Sets bit i when value is true; false leaves the bit as it is (Clear clears).
  void SetBit(int i, bool value) {
    if (value) FBits[i >> 5] |= 1u << (i & 31);
  }
  // Index of the first set bit at or after from, or Size() when there is none.
  int getNextSet(int from) const;
  // Index of the first unset bit at or after from, or Size() when there is none.
  int getNextUnset(int from) const;
  // Stores newBits as the word holding bit i. REQUIRES: i is a multiple of 32 below Size().
  void setBulk(int i, uint32_t newBits) { FBits[i >> 5] = newBits; }
  // Whether every bit in [start, ending) equals value; false when ending < start.
  bool isRange(int start, int ending, bool value) const;
  // Bit i becomes bit Size() - 1 - i.
  void Reverse();
  void Clear();

 private:
  int Fsize;
  std::vector<uint32_t> FBits;  // (Fsize + 31) / 32 words; bits past Fsize are 0
};

}  // namespace quillon
