/*
 * Tests a bit array packed into 32-bit words, mostly at sizes and positions next to a word's edge.
 * Scans and range checks are compared with hand-picked answers and with a plain bit-by-bit walk.
 * Reversal is checked by where single bits land and by what is left in the last word. Two small
 * builders make the arrays, and both rely on SetBit.
 */
#include "core/BitArray.h"

#include <gtest/gtest.h>

#include <random>

namespace quillon {
namespace {

TBitArray WithBits(int size, std::initializer_list<int> bits) {
  TBitArray array(size);
  for (int b : bits) array.SetBit(b, true);
  return array;
}

TBitArray Filled(int size) {
  TBitArray array(size);
  for (int i = 0; i < size; ++i) array.SetBit(i, true);
  return array;
}

// A search that finds nothing returns the size, not -1, and starting at the size itself is
// allowed.
TEST(BitArrayTest, NextSetAndUnsetStopAtSize) {
  const TBitArray one = WithBits(40, {35});
  EXPECT_EQ(one.getNextSet(0), 35);
  EXPECT_EQ(one.getNextSet(36), 40);
  EXPECT_EQ(one.getNextUnset(35), 36);
  EXPECT_EQ(one.getNextSet(40), 40);
  EXPECT_EQ(TBitArray(33).getNextUnset(32), 32);
  // The second word has 31 unused bits here, and none of them may be reported as a position beyond
  // 33.
  EXPECT_EQ(Filled(33).getNextUnset(0), 33);
  EXPECT_EQ(Filled(64).getNextUnset(5), 64);
  EXPECT_EQ(WithBits(64, {31}).getNextSet(0), 31);
  EXPECT_EQ(WithBits(100, {99}).getNextSet(1), 99);
  EXPECT_EQ(TBitArray().getNextSet(0), 0);
}

TEST(BitArrayTest, ScansAgreeWithBitByBitReference) {
  std::mt19937 random(7);
  for (int size : {1, 31, 32, 33, 95, 200}) {
    TBitArray array(size);
    for (int i = 0; i < size; ++i) array.SetBit(i, random() % 3 == 0);
    for (int from = 0; from <= size; ++from) {
      int set = from, unset = from;
      while (set < size && !array.GetBit(set)) ++set;
      while (unset < size && array.GetBit(unset)) ++unset;
      ASSERT_EQ(array.getNextSet(from), set) << size << " " << from;
      ASSERT_EQ(array.getNextUnset(from), unset) << size << " " << from;
      // Ranges reach up to 40 bits, longer than a word, so they start, end and cross at many
      // offsets within one.
      for (int end = from; end <= std::min(size, from + 40); ++end) {
        bool allSet = true, allClear = true;
        // The conditional picks which flag to clear: a set bit disproves allClear, a clear one
        // allSet. An empty range leaves both true.
        for (int i = from; i < end; ++i) (array.GetBit(i) ? allClear : allSet) = false;
        ASSERT_EQ(array.isRange(from, end, true), allSet) << from << ".." << end;
        ASSERT_EQ(array.isRange(from, end, false), allClear) << from << ".." << end;
      }
    }
  }
}

TEST(BitArrayTest, IsRangeEdges) {
  TBitArray array(64);
  for (int i = 30; i < 40; ++i) array.SetBit(i, true);
  // An empty range holds for either value, but an end before the start is answered with false.
  EXPECT_TRUE(array.isRange(5, 5, true));
  EXPECT_FALSE(array.isRange(6, 5, false));
  EXPECT_TRUE(array.isRange(30, 40, true));
  TBitArray gap(64);
  for (int i = 30; i < 40; ++i) gap.SetBit(i, i != 35);
  EXPECT_FALSE(gap.isRange(30, 40, true));
}

TEST(BitArrayTest, ReverseMirrorsTheBits) {
  struct Case {
    int size;
    int bit;
  };
  for (const Case& c : {Case{3, 0}, Case{64, 0}, Case{33, 1}, Case{100, 37}, Case{32, 31}}) {
    TBitArray array = WithBits(c.size, {c.bit});
    array.Reverse();
    EXPECT_EQ(array.getNextSet(0), c.size - 1 - c.bit) << c.size;
    // The mirrored bit sits at size - 1 - bit, so this search starts just after it and must find
    // nothing more.
    EXPECT_EQ(array.getNextSet(c.size - c.bit), c.size) << c.size;
    // The words past Size stay clean, so a filled array reverses to a filled array.
    TBitArray full = Filled(c.size);
    full.Reverse();
    EXPECT_EQ(full.getNextUnset(0), c.size);
    // Shifting in two steps avoids a shift by 32, which is undefined, when the size is a multiple
    // of 32: for 64 it is 31 and then 1.
    EXPECT_EQ(full.Bits().back() >> ((c.size - 1) % 32) >> 1, 0u);
  }
}

TEST(BitArrayTest, SetBitNeverClearsAndSizesFollowTheConstructor) {
  TBitArray array = WithBits(10, {4});
  array.SetBit(4, false);
  EXPECT_TRUE(array.GetBit(4));
  array.Clear();
  EXPECT_FALSE(array.GetBit(4));
  EXPECT_EQ(TBitArray(-3).Size(), 0);
  EXPECT_TRUE(TBitArray(-3).Bits().empty());
  EXPECT_EQ(TBitArray(33).Bits().size(), 2u);
  EXPECT_EQ(TBitArray(9).SizeInBytes(), 2);
  // Bit 0 of the value is the array's first bit, so 0x5 sets positions 0 and 2.
  array.setBulk(0, 0x5u);
  EXPECT_TRUE(array.GetBit(0));
  EXPECT_TRUE(array.GetBit(2));
}

}  // namespace
}  // namespace quillon
