#include <gtest/gtest.h>

#include <random>

#include "core/Exceptions.h"
#include "qrcode/decoder/DecodedBitStreamParser.h"
#include "qrcode/decoder/QRDecoder.h"
#include "support/QRSymbols.h"

namespace quillon {
namespace {

// Runs one decode step on malformed input: it may give a result or null, or raise the one
// malformed-data error the bit stream defines; anything else fails the test.
template <typename F>
void ExpectOnlyNullOrFormatException(F&& decode, const std::string& what) {
  try {
    decode();
  } catch (const TGeneralError& e) {
    EXPECT_STREQ(e.what(), "Format exception") << what;
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << ": " << e.what();
  }
}

TEST(QRDecoderRobustnessTest, RandomGridsOfEverySize) {
  std::mt19937 random(2024);
  for (int trial = 0; trial < 410; ++trial) {
    // Every version's size, then sizes past version 40 that still are 1 mod 4.
    const int dimension = trial < 400 ? 21 + 4 * (trial % 40) : 181 + 4 * (trial - 400);
    TBitMatrix grid(dimension);
    const int density = std::uniform_int_distribution<int>(1, 99)(random);
    for (int y = 0; y < dimension; ++y)
      for (int x = 0; x < dimension; ++x)
        grid.SetBit(x, y, std::uniform_int_distribution<int>(0, 99)(random) < density);
    ExpectOnlyNullOrFormatException([&] { TQRDecoder().decode(grid); },
                                    "grid " + std::to_string(trial));
    EXPECT_NO_THROW(TQRDecoder().decodeGuessingFormat(grid)) << "grid " << trial;
  }
}

// Real symbols with growing numbers of modules flipped, also in the format and version
// areas: decoding may succeed, miss, or miscorrect, but never crash or raise otherwise.
TEST(QRDecoderRobustnessTest, DamagedSymbols) {
  std::vector<test::TSymbolJob> jobs;
  for (int version : {1, 6, 7, 12, 25, 40})
    jobs.push_back({"-v " + std::to_string(version) + " -l L", "Damaged 0123456789 ABCDEF"});
  const auto grids = test::QrencodeSymbols(jobs);
  std::mt19937 random(99);
  for (const auto& original : grids) {
    ASSERT_TRUE(original.has_value());
    const int d = original->height();
    for (int flips : {5, 20, 60, 200, 800}) {
      TBitMatrix grid = original->Clone();
      for (int f = 0; f < flips; ++f)
        grid.flip(std::uniform_int_distribution<int>(0, d - 1)(random),
                  std::uniform_int_distribution<int>(0, d - 1)(random));
      const TBitMatrix sampled = grid;
      ExpectOnlyNullOrFormatException([&] { TQRDecoder().decode(grid); },
                                      std::to_string(d) + "/" + std::to_string(flips));
      EXPECT_NO_THROW(TQRDecoder().decodeGuessingFormat(sampled)) << d << "/" << flips;
    }
  }
}

TEST(QRDecoderRobustnessTest, RandomCodewordStreams) {
  std::mt19937 random(7);
  const TErrorCorrectionLevel* const levels[] = {&TErrorCorrectionLevel::L(), nullptr};
  THintDictionary hints;
  hints.Put(TDecodeHintType::CHARACTER_SET, std::string("UTF-16BE"));
  int results = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const TVersion& version = *TVersion::getVersionForNumber(1 + trial % 40);
    TByteArray bytes(std::uniform_int_distribution<int>(1, 200)(random));
    // Small mode indicators first, so that the streams reach the segment readers.
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    bytes[0] = static_cast<uint8_t>((bytes[0] & 0x0F) | ((trial % 16) << 4));
    ExpectOnlyNullOrFormatException(
        [&] {
          if (TDecodedBitStreamParser::decode(bytes, version, levels[trial % 2],
                                              trial % 3 == 0 ? &hints : nullptr))
            ++results;
        },
        "stream " + std::to_string(trial));
  }
  EXPECT_GT(results, 0);
}

}  // namespace
}  // namespace quillon
