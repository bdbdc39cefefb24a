#include "common/reedsolomon/ReedSolomonDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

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

// Random blocks over every field the symbologies use, odd twoS included: errors and erasures
// together at capacity (2 errors + erasures = twoS, and below) are restored exactly. Just past
// it a block must fail or come out as a codeword within the capacity of what was received
// (the only wrong answer the code's distance allows), and never raise.
TEST(ReedSolomonDecoderTest, ErrorsAndErasuresUpToCapacityAndJustPast) {
  std::mt19937 random(1234);
  const struct {
    const char* name;
    const TGenericGF* field;
    int length;
    int twoS;
  } kCases[] = {
      {"QR 1-M", &QR(), 26, 10},
      {"QR odd", &QR(), 26, 7},
      {"QR longest", &QR(), 255, 30},
      {"QR one", &QR(), 10, 1},
      {"Data Matrix", &TGenericGF::DataMatrixField256(), 60, 18},
      {"Aztec mode message", &TGenericGF::AztecParam(), 7, 5},
      {"Aztec GF(16) full", &TGenericGF::AztecParam(), 15, 6},
      {"Aztec GF(64)", &TGenericGF::AztecData6(), 40, 13},
      {"Aztec GF(256)", &TGenericGF::AztecData8(), 120, 33},
      {"Aztec GF(1024)", &TGenericGF::AztecData10(), 300, 24},
      {"Aztec GF(4096)", &TGenericGF::AztecData12(), 400, 40},
      {"MaxiCode primary", &TGenericGF::MaxiCodeField64(), 20, 10},
      {"MaxiCode secondary", &TGenericGF::MaxiCodeField64(), 56, 28},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const TReedSolomonDecoder decoder(*c.field);
    std::uniform_int_distribution<int> element(0, c.field->size() - 1);
    std::uniform_int_distribution<int> nonZero(1, c.field->size() - 1);
    for (int trial = 0; trial < 40; ++trial) {
      std::vector<int> data(c.length - c.twoS);
      for (int& d : data) d = element(random);
      const std::vector<int> block = Encode(*c.field, data, c.twoS);
      // Budgets 2e + s from 0 to two past capacity, erasures spread over every share.
      for (int budget = 0; budget <= c.twoS + 2; ++budget) {
        std::uniform_int_distribution<int> share(0, std::min(budget, c.length));
        const int erasureCount = share(random);
        const int errorCount = std::min((budget - erasureCount) / 2, c.length - erasureCount);
        std::vector<int> positions(c.length);
        std::iota(positions.begin(), positions.end(), 0);
        std::shuffle(positions.begin(), positions.end(), random);
        std::vector<int> received = block;
        for (int e = 0; e < errorCount; ++e) received[positions[e]] ^= nonZero(random);
        // An erased codeword reads as anything, here 0 or a random value.
        const std::vector<int> erasures(positions.begin() + errorCount,
                                        positions.begin() + errorCount + erasureCount);
        for (int p : erasures) received[p] = trial % 2 ? 0 : element(random);
        const std::vector<int> before = received;
        const bool corrected = decoder.decode(received, c.twoS, erasures);
        const std::string what = std::to_string(errorCount) + " errors, " +
                                 std::to_string(erasureCount) + " erasures";
        if (2 * errorCount + erasureCount <= c.twoS) {
          ASSERT_TRUE(corrected) << what;
          ASSERT_EQ(received, block) << what;
        } else if (corrected && received != block) {
          // Another codeword, no further from what was received than the capacity.
          ASSERT_EQ(Encode(*c.field, {received.begin(), received.end() - c.twoS}, c.twoS),
                    received) << what;
          int changed = 0;
          for (int i = 0; i < c.length; ++i)
            changed += received[i] != before[i] &&
                       std::find(erasures.begin(), erasures.end(), i) == erasures.end();
          ASSERT_LE(2 * changed + erasureCount, c.twoS) << what;
        }
      }
    }
  }
}

TEST(ReedSolomonDecoderTest, ErasuresAlone) {
  const TReedSolomonDecoder decoder(QR());
  // All ten error-correction codewords' worth: ten erased codewords, anywhere, come back.
  std::vector<int> block = kVersion1M;
  const std::vector<int> erasures = {0, 1, 2, 5, 8, 13, 17, 21, 24, 25};
  for (int p : erasures) block[p] = 0;
  ASSERT_TRUE(decoder.decode(block, 10, erasures));
  EXPECT_EQ(block, kVersion1M);
  // An erasure whose codeword happens to be right changes nothing.
  block = kVersion1M;
  EXPECT_TRUE(decoder.decode(block, 10, std::vector<int>{4, 7}));
  EXPECT_EQ(block, kVersion1M);
  // Eleven are more than the code can fill in, whatever their values.
  block = kVersion1M;
  EXPECT_FALSE(decoder.decode(block, 10, std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(ReedSolomonDecoderTest, BadErasureListsFail) {
  const TReedSolomonDecoder decoder(QR());
  const std::vector<std::vector<int>> kLists = {{26}, {-1}, {3, 3}};
  for (const auto& list : kLists) {
    std::vector<int> block = kVersion1M;
    EXPECT_FALSE(decoder.decode(block, 10, list));
  }
  // A block longer than the field has locators.
  std::vector<int> tooLong(300, 0);
  EXPECT_FALSE(decoder.decode(tooLong, 10));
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
