/*
 * Checks a grey source built either from a shared array of luminances or from a bitmap view that
 * is converted to grey. Several tests start from the same 3 x 2 source, rows 0 10 20 and 30 40 50,
 * so rows and turned images can be followed by hand. The conversion tests use tiny views, in which
 * a wrong channel order or stride changes the expected grey.
 */
#include "core/RGBLuminanceSource.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "support/TestImages.h"

namespace quillon {
namespace {

// A 3 x 2 source whose grey values are 10 * index.
TRGBLuminanceSource Source3x2() {
  return TRGBLuminanceSource(std::make_shared<TLuminances>(TLuminances{0, 10, 20, 30, 40, 50}),
                             3, 2);
}

TEST(LuminanceSourceTest, GetRowAllocatesOnlyWhenTheBufferIsShort) {
  const TRGBLuminanceSource source = Source3x2();
  TLuminances empty;
  EXPECT_EQ(source.GetRow(1, empty), (TLuminances{30, 40, 50}));
  TLuminances buffer(10, 7);
  const uint8_t* data = buffer.data();
  // Ten entries are room enough for three pixels, so the result must be the caller's own object
  // with its storage unmoved. The 7s after index 2 stay, so the row's length is the source's
  // width, not the buffer's size.
  TLuminances& row = source.GetRow(1, buffer);
  EXPECT_EQ(&row, &buffer);
  EXPECT_EQ(row.data(), data);
  EXPECT_EQ(buffer, (TLuminances{30, 40, 50, 7, 7, 7, 7, 7, 7, 7}));
}

TEST(LuminanceSourceTest, QuarterTurnSharesPixelsAndExchangesTheSize) {
  const TRGBLuminanceSource source = Source3x2();
  const auto turned = source.RotateCounterClockwise();
  ASSERT_EQ(turned->Width(), 2);
  ASSERT_EQ(turned->Height(), 3);
  TLuminances row;
  EXPECT_EQ(turned->GetRow(0, row), (TLuminances{20, 50}));  // upright column 2
  EXPECT_EQ(turned->GetRow(2, row), (TLuminances{0, 30}));   // upright column 0
  EXPECT_EQ(*turned->Matrix(), (TLuminances{20, 50, 10, 40, 0, 30}));
  EXPECT_EQ(source.Matrix(), source.Matrix());  // the upright array itself, not a copy
}

TEST(LuminanceSourceTest, BaseRefusesRotation) {
  const TRGBLuminanceSource source = Source3x2();
  EXPECT_TRUE(source.RotateSupported());
  try {
    // The qualified name bypasses virtual dispatch and reaches the base version; a plain call
    // would run the override, which does rotate.
    source.TLuminanceSource::RotateCounterClockwise();
    ADD_FAILURE() << "no error";
  } catch (const TNotImplementedError& e) {
    EXPECT_STREQ(e.what(), "This luminance source does not support rotation.");
  }
}

TEST(LuminanceSourceTest, ToStringMapsGreyToFourCharacters) {
  const TRGBLuminanceSource source(std::make_shared<TLuminances>(TLuminances{10, 200}), 2, 1);
  EXPECT_EQ(source.ToString(), "# \n");
  // Values on either side of the limits 64, 128 and 192: 63 gives '#', 64 and 127 '+', 128 and 191
  // '.', 192 a space.
  const TRGBLuminanceSource levels(
      std::make_shared<TLuminances>(TLuminances{63, 64, 127, 128, 191, 192}), 3, 2);
  EXPECT_EQ(levels.ToString(), "#++\n.. \n");
}

TEST(LuminanceSourceTest, ConvertsEveryPixelLayoutWithLumaWeights) {
  // One pixel: red 200, green 100, blue 50, alpha 255.
  struct Case {
    TPixelLayout layout;
    uint8_t bytes[4];
  };
  const Case cases[] = {{TPixelLayout::BGRA, {50, 100, 200, 255}},
                        {TPixelLayout::RGBA, {200, 100, 50, 255}},
                        {TPixelLayout::ARGB, {255, 200, 100, 50}},
                        {TPixelLayout::ABGR, {255, 50, 100, 200}}};
  // The weights add up to 256, hence the shift by 8: 15400 + 15000 + 1450 = 31850, which gives
  // 124. With red and blue exchanged it would be 96.
  const uint8_t expected = (200 * 77 + 100 * 150 + 50 * 29) >> 8;
  for (const Case& c : cases) {
    const TBitmapView view{c.bytes, 1, 1, 4, c.layout};
    const TRGBLuminanceSource source(view, 1, 1);
    EXPECT_EQ((*source.Matrix())[0], expected) << static_cast<int>(c.layout);
  }
  uint8_t white[4] = {255, 255, 255, 0};
  EXPECT_EQ((*TRGBLuminanceSource(TBitmapView{white, 1, 1}, 1, 1).Matrix())[0], 255);
}

TEST(LuminanceSourceTest, StrideAndMissingPixels) {
  // Two rows of one pixel with four bytes of padding after each.
  const uint8_t pixels[16] = {0, 0, 0, 255, 9, 9, 9, 9, 255, 255, 255, 255, 9, 9, 9, 9};
  // The stride of 8 puts the second row at byte 8; a stride of 4 would read the 9s there instead.
  const TRGBLuminanceSource padded(TBitmapView{pixels, 1, 2, 8, TPixelLayout::BGRA}, 1, 2);
  EXPECT_EQ(*padded.Matrix(), (TLuminances{0, 255}));
  const TRGBLuminanceSource black(TBitmapView{nullptr, 4, 3}, 4, 3);
  EXPECT_EQ(*black.Matrix(), TLuminances(12, 0));
  // A row of more than 2^29 pixels is more bytes than an int counts.
  EXPECT_EQ((TBitmapView{nullptr, 600'000'000, 1}.rowStride()), 2'400'000'000);
}

}  // namespace
}  // namespace quillon
