#include "common/reedsolomon/ReedSolomonDecoder.h"

#include <gtest/gtest.h>

#include <random>

namespace quillon {
namespace {

const TGenericGF& QR() { return TGenericGF::QRCodeField256(); }

// The code's generator (x - alpha^b)(x - alpha^(b+1))... of ecCount factors.
TGenericGFPoly Generator(const TGenericGF& field, int ecCount) {
  TGenericGFPoly generator = field.One();
  for (int i = 0; i < ecCount; ++i)
    generator = generator.multiply(TGenericGFPoly(field, {1, field.exp(i + field.GeneratorBase())}));
  return generator;
}

// A block of `length` codewords: `message` divided by the generator, its remainder in the
// last ecCount places and what `data` holds before them.
std::vector<int> WithRemainder(const TGenericGF& field, std::vector<int> data,
                               const TGenericGFPoly& message, int ecCount) {
  const TGenericGFPoly remainder = message.divide(Generator(field, ecCount)).second;
  const std::vector<int>& r = remainder.coefficients();
  data.resize(data.size() + ecCount, 0);
  std::copy(r.begin(), r.end(), data.end() - static_cast<ptrdiff_t>(r.size()));
  return data;
}

// A systematic encoder for test blocks: data followed by its error-correction codewords.
std::vector<int> Encode(const TGenericGF& field, const std::vector<int>& data, int ecCount) {
  return WithRemainder(field, data,
                       TGenericGFPoly(field, data).multiplyByMonomial(ecCount, 1), ecCount);
}

// The standard's example of version 1-M: "01234567", 16 data and 10 error-correction codewords.
const std::vector<int> kVersion1M = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC,
                                     0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xA5, 0x24,
                                     0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};

TEST(ReedSolomonDecoderTest, CorrectBlockIsLeftAlone) {
  EXPECT_EQ(Encode(QR(), {kVersion1M.begin(), kVersion1M.begin() + 16}, 10), kVersion1M);
  std::vector<int> block = kVersion1M;
  EXPECT_TRUE(TReedSolomonDecoder(QR()).decode(block, 10));
  EXPECT_EQ(block, kVersion1M);
}

// Random blocks over several fields and code sizes, odd ones included: up to twoS / 2
// corrupted codewords anywhere are restored exactly; more never raise.
TEST(ReedSolomonDecoderTest, CorrectsUpToHalfTheErrorCodewords) {
  std::mt19937 random(1234);
  const struct {
    const TGenericGF* field;
    int length;
    int twoS;
  } kCases[] = {{&QR(), 26, 10}, {&QR(), 26, 7},  {&QR(), 255, 30}, {&QR(), 46, 17},
                {&QR(), 10, 1},  {&TGenericGF::DataMatrixField256(), 60, 18},
                {&TGenericGF::AztecData10(), 300, 24}, {&TGenericGF::AztecParam(), 7, 5}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.field->ToString() + " " + std::to_string(c.length) + "/" +
                 std::to_string(c.twoS));
    const TReedSolomonDecoder decoder(*c.field);
    std::uniform_int_distribution<int> element(0, c.field->size() - 1);
    std::uniform_int_distribution<int> nonZero(1, c.field->size() - 1);
    int wrongButTrue = 0;
    for (int trial = 0; trial < 100; ++trial) {
      std::vector<int> data(c.length - c.twoS);
      for (int& d : data) d = element(random);
      const std::vector<int> block = Encode(*c.field, data, c.twoS);
      for (int errors = 0; errors <= c.twoS / 2 + 2; ++errors) {
        std::vector<int> positions(c.length);
        std::iota(positions.begin(), positions.end(), 0);
        std::shuffle(positions.begin(), positions.end(), random);
        std::vector<int> received = block;
        for (int e = 0; e < errors; ++e) received[positions[e]] ^= nonZero(random);
        const bool corrected = decoder.decode(received, c.twoS);
        if (errors <= c.twoS / 2) {
          ASSERT_TRUE(corrected) << errors << " errors";
          ASSERT_EQ(received, block) << errors << " errors";
        } else if (corrected && received != block) {
          ++wrongButTrue;
        }
      }
    }
    EXPECT_LT(wrongButTrue, 100);
  }
}

TEST(ReedSolomonDecoderTest, BlocksOutsideTheCodeFail) {
  const TReedSolomonDecoder decoder(QR());
  // The syndromes of a single error at x^30 in a 26-codeword block: the location falls
  // before element 0.
  std::vector<int> block =
      WithRemainder(QR(), std::vector<int>(16, 0), QR().buildMonomial(30, 0x55), 10);
  EXPECT_FALSE(decoder.decode(block, 10));
  // Values that are not field elements.
  std::vector<int> outside = kVersion1M;
  outside[3] = 256;
  EXPECT_FALSE(decoder.decode(outside, 10));
  outside[3] = -1;
  EXPECT_FALSE(decoder.decode(outside, 10));
}

}  // namespace
}  // namespace quillon
