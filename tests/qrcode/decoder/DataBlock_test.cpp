/*
 * Checks how the codewords of a symbol are dealt back into their error-correction blocks for a
 * given version and level, and how result points are reordered for a mirrored symbol. The input
 * bytes count upwards, so each byte found in a block tells the position in the stream it was taken
 * from.
 */
#include "qrcode/decoder/DataBlock.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "qrcode/decoder/QRCodeDecoderMetaData.h"

namespace quillon {
namespace {

// Values wrap after 255, so positions stay distinguishable only for n up to 256; the longest
// stream here has 134.
TByteArray Counting(int n) {
  TByteArray bytes(n);
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

TEST(DataBlockTest, Version1MIsOneBlock) {
  const auto blocks = TDataBlock::getDataBlocks(Counting(26), *TVersion::getVersionForNumber(1),
                                                TErrorCorrectionLevel::M());
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].getNumDataCodewords(), 16);
  EXPECT_EQ(blocks[0].getCodewords(), Counting(26));
}

// 2 x 15 and 2 x 16 data codewords, 18 error-correction codewords each.
TEST(DataBlockTest, Version5QUndoesTheInterleaving) {
  const auto blocks = TDataBlock::getDataBlocks(Counting(134), *TVersion::getVersionForNumber(5),
                                                TErrorCorrectionLevel::Q());
  ASSERT_EQ(blocks.size(), 4u);
  const int sizes[] = {33, 33, 34, 34};
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    const TByteArray& c = blocks[j].getCodewords();
    ASSERT_EQ(static_cast<int>(c.size()), sizes[j]);
    EXPECT_EQ(blocks[j].getNumDataCodewords(), sizes[j] - 18);
    // The blocks take turns byte by byte: byte 2 of block 3 was at 4 * 2 + 3 = 11.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(c[i], 4 * i + j);
    // Only the two longer blocks have a sixteenth data byte; these follow the 60 shared ones, at
    // positions 60 and 61.
    if (j >= 2) {
      EXPECT_EQ(c[15], 60 + j - 2);
    }
    // Error correction starts at position 62 of the stream, but one byte later inside the longer
    // blocks.
    const int ecStart = j < 2 ? 15 : 16;
    for (int i = 0; i < 18; ++i) EXPECT_EQ(c[ecStart + i], 62 + 4 * i + j);
  }
}

// Version 1 holds 26 codewords, so 25 cannot be dealt out.
TEST(DataBlockTest, WrongCodewordCountRaises) {
  try {
    TDataBlock::getDataBlocks(Counting(25), *TVersion::getVersionForNumber(1),
                              TErrorCorrectionLevel::L());
    ADD_FAILURE();
  } catch (const TInvalidArgumentError& e) {
    EXPECT_STREQ(e.what(), "Arguments in error");
  }
}

TEST(QRCodeDecoderMetaDataTest, MirroredCorrectionSwapsFirstAndThird) {
  std::vector<int> points = {1, 2, 3, 4};
  TQRCodeDecoderMetaData(true).applyMirroredCorrection(points);
  EXPECT_EQ(points, (std::vector<int>{3, 2, 1, 4}));
  TQRCodeDecoderMetaData(false).applyMirroredCorrection(points);
  EXPECT_EQ(points, (std::vector<int>{3, 2, 1, 4}));
  std::vector<int> two = {1, 2};
  // With fewer than three points there is no third to swap, and the list is left as it is.
  TQRCodeDecoderMetaData(true).applyMirroredCorrection(two);
  EXPECT_EQ(two, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace quillon
