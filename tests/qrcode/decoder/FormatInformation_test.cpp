#include "qrcode/decoder/FormatInformation.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"

namespace quillon {
namespace {

const TErrorCorrectionLevel& L = TErrorCorrectionLevel::L();
const TErrorCorrectionLevel& M = TErrorCorrectionLevel::M();
const TErrorCorrectionLevel& Q = TErrorCorrectionLevel::Q();
const TErrorCorrectionLevel& H = TErrorCorrectionLevel::H();

TEST(ErrorCorrectionLevelTest, SharedLevels) {
  const struct {
    const TErrorCorrectionLevel* level;
    int ordinal, bits;
    const char* name;
  } kCases[] = {{&L, 0, 1, "L"}, {&M, 1, 0, "M"}, {&Q, 2, 3, "Q"}, {&H, 3, 2, "H"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(c.level->ordinal(), c.ordinal);
    EXPECT_EQ(c.level->bits(), c.bits);
    EXPECT_EQ(c.level->Name(), c.name);
    EXPECT_EQ(c.level->ToString(), c.name);
    EXPECT_EQ(&TErrorCorrectionLevel::forBits(c.bits), c.level);
  }
  for (int bits : {4, -1}) EXPECT_THROW(TErrorCorrectionLevel::forBits(bits), TInvalidArgumentError);
}

struct Expected {
  const TErrorCorrectionLevel* level;  // null: no result
  int mask;
};

void ExpectFormat(int first, int second, Expected expected) {
  SCOPED_TRACE(std::to_string(first) + "/" + std::to_string(second));
  const auto info = TFormatInformation::decodeFormatInformation(first, second);
  if (expected.level == nullptr) {
    EXPECT_FALSE(info.has_value());
    return;
  }
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(&info->ErrorCorrectionLevel(), expected.level);
  EXPECT_EQ(info->DataMask(), expected.mask);
}

TEST(FormatInformationTest, DecodesWithUpToThreeWrongBits) {
  ExpectFormat(0x5412, 0x5412, {&M, 0});
  ExpectFormat(0x5125, 0x1234, {&M, 1});
  ExpectFormat(0x1234, 0x5125, {&M, 1});
  ExpectFormat(0x77C4, 0x77C4, {&L, 0});
  ExpectFormat(0x2BED, 0x2BED, {&Q, 7});
  ExpectFormat(0x429B, 0x429B, {&H, 0});  // f = 16 written without the mask
  // 3 bits flipped in both readings, or in one reading while the other is far off.
  ExpectFormat(0x2BED ^ 0x0111, 0x2BED ^ 0x0111, {&Q, 7});
  ExpectFormat(0, 0x2BED ^ 0x4003, {&Q, 7});
  // Distance 4 from the rows f = 0 and f = 11, and 4 away when unmasked too.
  ExpectFormat(0x5412 ^ 0xF, 0x5412 ^ 0xF, {nullptr, 0});
  // Written without the mask: 5 away from every masked word, exact once unmasked.
  ExpectFormat(0, 0, {&M, 0});
}

TEST(FormatInformationTest, EqualityAndBits) {
  const TFormatInformation a(0x0B), b(0x0B), c(0x0C);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == c);
  EXPECT_EQ(&a.ErrorCorrectionLevel(), &L);  // (0x0B >> 3) & 3 = 1
  EXPECT_EQ(a.DataMask(), 3);
  EXPECT_EQ(a.GetHashCode(), (L.ordinal() << 3) | 3);
  EXPECT_EQ(TFormatInformation::numBitsDiffering(0, -1), 32);
  EXPECT_EQ(TFormatInformation::numBitsDiffering(0x5412, 0x5125), 7);
}

}  // namespace
}  // namespace quillon
