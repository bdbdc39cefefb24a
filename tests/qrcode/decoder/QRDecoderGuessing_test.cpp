/*
 * Checks the decoder's second attempt at symbols whose format or version information cannot be
 * read, together with two helpers: the ranking of likely formats for a damaged reading, and a
 * score for how well a grid shows the function patterns. Symbols come from qrencode and are
 * damaged here, so the ordinary decoding must fail before the guessing one is expected to succeed.
 */
#include <gtest/gtest.h>

#include <random>

#include "qrcode/decoder/FormatInformation.h"
#include "qrcode/decoder/QRDecoder.h"
#include "support/QRSymbols.h"

namespace quillon {
namespace {

// Symbols whose format or version information is too damaged for the decoder's own reading:
// the guesses read them, as they stand and mirrored.
TEST(QRDecoderGuessingTest, DamagedFormatAndVersionInformation) {
  // The three flags choose which information is damaged and whether the grid is transposed first.
  struct Case {
    const char* name;
    int version;
    char level;
    bool format, versionInfo, mirrored;
  };
  const Case kCases[] = {
      {"format, version 1 L", 1, 'L', true, false, false},
      {"format, version 4 H", 4, 'H', true, false, false},
      {"format, version 10 Q, mirrored", 10, 'Q', true, false, true},
      {"version, version 7 M", 7, 'M', false, true, false},
      {"both, version 22 L, mirrored", 22, 'L', true, true, true},
  };
  std::vector<test::TSymbolJob> jobs;
  for (const Case& c : kCases)
    jobs.push_back({"-v " + std::to_string(c.version) + " -l " + c.level, "guessed format"});
  const auto grids = test::QrencodeSymbols(jobs);
  for (size_t k = 0; k < std::size(kCases); ++k) {
    const Case& c = kCases[k];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(grids[k]);
    TBitMatrix grid = c.mirrored ? test::Transposed(*grids[k]) : *grids[k];
    // Four bits of each copy: beyond the three the plain reading corrects.
    if (c.format) test::DamageFormatInformation(grid, {0, 4, 8, 12});
    if (c.versionInfo) test::DamageVersionInformation(grid);
    // The ordinary attempt gets a copy, so whatever it does to its grid, the guessing one starts
    // from the damaged symbol.
    TBitMatrix plain = grid;
    EXPECT_FALSE(TQRDecoder().decode(plain));
    const auto result = TQRDecoder().decodeGuessingFormat(grid);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), "guessed format");
    EXPECT_EQ(result->ECLevel(), std::string(1, c.level));
    // Other() may be null for a symbol that was not mirrored, so it is tested before use.
    EXPECT_EQ(result->Other() != nullptr && result->Other()->IsMirrored(), c.mirrored);
  }
}

TEST(QRDecoderGuessingTest, LikeliestFormatsNearestFirst) {
  const int f = 0b10110;  // level and mask bits
  const TFormatInformation expected(f);
  // Masked code word of f, computed as the decoder would encode it.
  int codeword = f << 10;
  // Divides by the generator 0x537, leaving the remainder in the low ten bits. For f = 22, 0x5800
  // becomes 0x0B70 at bit 14 and 0x011E at bit 11; with f in front and the mask applied the word
  // is 0x0D0C.
  for (int bit = 14; bit >= 10; --bit)
    if (codeword & (1 << bit)) codeword ^= 0x537 << (bit - 10);
  codeword = ((f << 10) | codeword) ^ TFormatInformation::FormatInfoMask;
  // The exact word, the word with three wrong bits, and the word without its mask must each rank
  // the true format first.
  for (int reading :
       {codeword, codeword ^ 0b100100100, codeword ^ TFormatInformation::FormatInfoMask}) {
    SCOPED_TRACE(reading);
    const auto guesses = TFormatInformation::likeliest(reading, reading, 4);
    ASSERT_EQ(guesses.size(), 4u);
    EXPECT_EQ(guesses[0], expected);
  }
  // Five bits give 32 formats, so asking for 40 returns them all and no more.
  EXPECT_EQ(TFormatInformation::likeliest(0, 0, 40).size(), 32u);
}

TEST(QRDecoderGuessingTest, FunctionPatternMatch) {
  const auto grids = test::QrencodeSymbols({{"-v 3 -l M", "function patterns"}});
  ASSERT_TRUE(grids[0]);
  EXPECT_FLOAT_EQ(TQRDecoder::functionPatternMatch(*grids[0]), 1.0f);
  // The function patterns are symmetric about the main diagonal, so a mirrored symbol loses
  // nothing in the score.
  EXPECT_FLOAT_EQ(TQRDecoder::functionPatternMatch(test::Transposed(*grids[0])), 1.0f);
  std::mt19937 random(3);
  TBitMatrix noise(29);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 29; ++x) noise.SetBit(x, y, random() % 2 == 0);
  // Random modules agree with a fixed pattern about half the time, which leaves a margin below
  // 0.7.
  EXPECT_LT(TQRDecoder::functionPatternMatch(noise), 0.7f);
  // A grid that is not square, or has no version's size, scores zero instead of raising.
  EXPECT_EQ(TQRDecoder::functionPatternMatch(TBitMatrix(29, 25)), 0.0f);
  EXPECT_EQ(TQRDecoder::functionPatternMatch(TBitMatrix(17)), 0.0f);
}

}  // namespace
}  // namespace quillon
