/*
 * Searches, tests and reverses packed bits a word at a time instead of bit by bit. The methods
 * rely on the bits past the size being 0 or clamp their results to the size.
 */
#include "core/BitArray.h"

#include <algorithm>
#include <bit>

namespace quillon {

TBitArray::TBitArray(int size) : Fsize(std::max(size, 0)) {
  if (size > 0) FBits.assign((static_cast<size_t>(size) + 31) >> 5, 0);
}

int TBitArray::getNextSet(int from) const {
  if (from >= Fsize) return Fsize;
  if (from < 0) from = 0;
  size_t w = static_cast<size_t>(from) >> 5;
  // Masks off the bits below from, so the first word cannot report an earlier position.
  uint32_t word = FBits[w] & (~0u << (from & 31));
  while (word == 0) {
    if (++w == FBits.size()) return Fsize;
    word = FBits[w];
  }
  return std::min(static_cast<int>(w * 32) + std::countr_zero(word), Fsize);
}

int TBitArray::getNextUnset(int from) const {
  if (from >= Fsize) return Fsize;
  if (from < 0) from = 0;
  size_t w = static_cast<size_t>(from) >> 5;
  uint32_t word = ~FBits[w] & (~0u << (from & 31));
  while (word == 0) {
    if (++w == FBits.size()) return Fsize;
    word = ~FBits[w];
  }
  // The unused bits of the last word read as unset, so a full row of 40 would give 40 only through
  // this clamp or the bound above.
  return std::min(static_cast<int>(w * 32) + std::countr_zero(word), Fsize);
}

bool TBitArray::isRange(int start, int ending, bool value) const {
  if (ending < start) return false;
  if (ending == start) return true;
  const int last = ending - 1;
  const int firstWord = start >> 5;
  const int lastWord = last >> 5;
  for (int i = firstWord; i <= lastWord; ++i) {
    const int firstBit = i > firstWord ? 0 : start & 31;
    const int lastBit = i < lastWord ? 31 : last & 31;
    // Covers firstBit to lastBit inclusive: start 5 and ending 9 give bits 5 to 8, mask 0x1E0.
    const uint32_t mask = (~0u >> (31 - lastBit)) & (~0u << firstBit);
    if ((FBits[i] & mask) != (value ? mask : 0u)) return false;
  }
  return true;
}

namespace {

// Swaps neighbouring bits, then pairs, nibbles, bytes and halves.
uint32_t ReverseWord(uint32_t x) {
  x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
  x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
  x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
  x = ((x >> 8) & 0x00FF00FFu) | ((x & 0x00FF00FFu) << 8);
  return (x >> 16) | (x << 16);
}

}  // namespace

void TBitArray::Reverse() {
  if (Fsize == 0) return;
  const size_t words = (static_cast<size_t>(Fsize) + 31) >> 5;
  std::vector<uint32_t> reversed(FBits.size(), 0);
  for (size_t i = 0; i < words; ++i) reversed[words - 1 - i] = ReverseWord(FBits[i]);
  // Reversing whole words moves the padding to the front, and the shift removes it. For 40 bits
  // the offset is 24: bit 0 lands at 63, then moves to 39. An offset of 0 is skipped because
  // shifting a word by 32 is undefined.
  const int offset = static_cast<int>(words * 32) - Fsize;
  if (offset != 0) {
    for (size_t i = 0; i + 1 < words; ++i)
      reversed[i] = (reversed[i] >> offset) | (reversed[i + 1] << (32 - offset));
    reversed[words - 1] >>= offset;
  }
  FBits.swap(reversed);
}

void TBitArray::Clear() { std::fill(FBits.begin(), FBits.end(), 0u); }

}  // namespace quillon
