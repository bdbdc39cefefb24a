/*
 * Has Zint encode text as MaxiCode, turns the modules into codewords and checks the text, mode and
 * structured-append position the decoder reports. ReadZint runs that whole path; the
 * error-correction test stops at the codewords to spoil some before decoding. The last test uses
 * hand-made codewords that must be refused.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "maxicode/MaxiCodeDecoder.h"
#include "maxicode/MaxiCodeGrid.h"
#include "support/Zint.h"

namespace quillon {
namespace {

std::optional<MaxiCodeContent> ReadZint(const std::string& args, const std::string& data) {
  return DecodeMaxiCode(MaxiCodeCodewords(test::ZintModules("-b 57 " + args, data, kMaxiCodeColumns)));
}

TEST(MaxiCodeDecoder, RoundTripsZintSymbols) {
  struct Case {
    const char* name;
    std::string args;
    std::string data;
    std::string text;
    int mode;
  };
  const std::string sets = "Upper lower 0123 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  // Text beyond ASCII goes in and comes back as UTF-8. In modes 2 and 3 the primary data is split
  // into postal code, three-digit country and three-digit service, each ended by 0x1D, ahead of
  // the message: 152382802840001 gives 152382802, 840 and 001. The literals are split after \x1D
  // because a hex escape would swallow the digits that follow.
  const Case kCases[] = {
      {"code sets A and B", "--mode=4", sets, sets, 4},
      {"numeric runs", "--mode=4", "A123456789012345678B", "A123456789012345678B", 4},
      {"Latin-1 letters and signs (sets C and D)", "--mode=4",
       "\xC3\x80\xC3\x89\xC3\xBF \xC2\xAB\xC2\xB1\xC2\xB5\xC3\xA9\xC3\xA0", "\xC3\x80\xC3\x89\xC3\xBF \xC2\xAB\xC2\xB1\xC2\xB5\xC3\xA9\xC3\xA0", 4},
      {"control characters (set E)", "--mode=4 --esc", "\\x01\\x02\\x1B\\x1F\\x7F tab", "\x01\x02\x1B\x1F\x7F tab", 4},
      {"enhanced error correction", "--mode=5", "MODE FIVE", "MODE FIVE", 5},
      {"reader programming", "--mode=6", "PROGRAM", "PROGRAM", 6},
      {"ECI 7 (Cyrillic)", "--mode=4 --eci=7", "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\x9F\xD1\x80\xD0\xB8", 4},
      {"mode 2: nine-digit postal code", "--mode=2 --primary=152382802840001", "PARCEL",
       "152382802\x1D" "840\x1D" "001\x1DPARCEL", 2},
      {"mode 2: short postal code", "--mode=2 --primary=12345840001", "X", "12345\x1D" "840\x1D" "001\x1DX", 2},
      {"mode 3: alphanumeric postal code", "--mode=3 --primary=B1050056999", "BOX",
       "B1050\x1D" "056\x1D" "999\x1D" "BOX", 3},
      {"mode 2 with the carrier header kept first", "--mode=2 --primary=152382802840001 --scmvv=96", "1Z00004951",
       "[)>\x1E" "01\x1D" "96152382802\x1D" "840\x1D" "001\x1D" "1Z00004951", 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto content = ReadZint(c.args, c.data);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, c.text);
    EXPECT_EQ(content->mode, c.mode);
  }
}

TEST(MaxiCodeDecoder, ReadsStructuredAppend) {
  const auto content = ReadZint("--mode=4 --structapp=3,5", "THIRD");
  ASSERT_TRUE(content);
  EXPECT_EQ(content->text, "THIRD");
  EXPECT_EQ(content->saIndex, 3);
  EXPECT_EQ(content->saCount, 5);
}

// The primary block corrects 5 wrong codewords, each secondary half 10 (mode 4) or 14 (mode 5).
TEST(MaxiCodeDecoder, CorrectsUpToTheCheckWordsAndNeverReadsWrong) {
  for (const char* mode : {"--mode=4", "--mode=5"}) {
    SCOPED_TRACE(mode);
    const std::string data = "ERROR CORRECTION LIMIT";
    const std::vector<int> clean = MaxiCodeCodewords(test::ZintModules(std::string("-b 57 ") + mode, data, kMaxiCodeColumns));
    const int half = std::string(mode) == "--mode=5" ? 14 : 10;
    std::mt19937 random(3);
    for (int round = 0; round < 30; ++round) {
      const bool within = round < 15;
      std::vector<int> damaged = clean;
      // Errors at distinct positions: the primary's first 20, then each half's own.
      auto spoil = [&](std::vector<size_t> positions, int count) {
        std::shuffle(positions.begin(), positions.end(), random);
        // XOR with 1 to 63 always changes the codeword and keeps it within six bits. Shuffled
        // positions are distinct, so count is the true number of errors.
        for (int k = 0; k < count; ++k) damaged[positions[static_cast<size_t>(k)]] ^= 1 + static_cast<int>(random() % 63);
      };
      std::vector<size_t> primary, even, odd;
      for (size_t i = 0; i < 20; ++i) primary.push_back(i);
      // The secondary codewords alternate between two separately corrected halves, 62 in each, so
      // errors must be counted by even and odd position.
      for (size_t i = 20; i < 144; ++i) (i % 2 == 0 ? even : odd).push_back(i);
      spoil(primary, within ? 5 : 8);
      spoil(even, within ? half : half + 4);
      spoil(odd, within ? half : half + 4);
      const auto content = DecodeMaxiCode(damaged);
      // The first 15 rounds sit exactly at the limit and must decode. The rest go past it in every
      // block, where a refusal is fine but a wrong text is not.
      if (within) {
        ASSERT_TRUE(content) << round;
      }
      if (content) {
        EXPECT_EQ(content->text, data);
      }
    }
  }
}

TEST(MaxiCodeDecoder, RefusesWhatIsNoSymbol) {
  // All zeros is a valid Reed-Solomon word, so error correction alone would not turn this down.
  EXPECT_FALSE(DecodeMaxiCode(std::vector<int>(144, 0)));  // mode 0
  EXPECT_FALSE(DecodeMaxiCode(std::vector<int>(10, 4)));
  std::vector<int> outOfField(144, 0);
  // Codewords have six bits, so 64 is the first value out of range.
  outOfField[7] = 64;
  EXPECT_FALSE(DecodeMaxiCode(outOfField));
}

}  // namespace
}  // namespace quillon
