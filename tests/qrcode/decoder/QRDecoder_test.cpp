#include "qrcode/decoder/QRDecoder.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <random>

#include "qrcode/decoder/Version.h"
#include "support/QRSymbols.h"

namespace quillon {
namespace {

using test::QrencodeSymbols;
using test::Transposed;
using test::TSymbolJob;

using test::kLevelNames;
using test::kLevels;

int DataCodewords(const TVersion& version, int level) {
  return version.TotalCodewords() -
         version.getECBlocksForLevel(*kLevels[level]).TotalECCodewords();
}

// The module positions (x, y) of each codeword of a version, in reading order: the standard's
// zig-zag placement over the modules the function pattern leaves free.
std::vector<std::vector<std::pair<int, int>>> CodewordModules(const TVersion& version) {
  const TBitMatrix function = version.buildFunctionPattern();
  const int d = version.DimensionForVersion();
  std::vector<std::pair<int, int>> modules;
  bool up = true;
  for (int right = d - 1; right > 0; right -= 2) {
    if (right == 6) right = 5;
    for (int step = 0; step < d; ++step) {
      const int y = up ? d - 1 - step : step;
      for (int x : {right, right - 1})
        if (!function.GetBit(x, y)) modules.emplace_back(x, y);
    }
    up = !up;
  }
  std::vector<std::vector<std::pair<int, int>>> codewords(version.TotalCodewords());
  for (size_t i = 0; i < codewords.size(); ++i)
    codewords[i].assign(modules.begin() + 8 * i, modules.begin() + 8 * i + 8);
  return codewords;
}

// For each block of a level, the indices of its codewords in the symbol's codeword order,
// as the standard interleaves them: the data codewords of all blocks in turn (the longer
// blocks' last one after the others), then their error-correction codewords in turn.
std::vector<std::vector<int>> Interleaving(const TVersion::TECBlocks& blocks) {
  std::vector<int> dataLengths;
  for (const TVersion::TECB& group : blocks.getECBlocks())
    for (int i = 0; i < group.count(); ++i) dataLengths.push_back(group.dataCodewords());
  std::vector<std::vector<int>> indices(dataLengths.size());
  int next = 0;
  for (int i = 0; i < dataLengths.back(); ++i)
    for (size_t j = 0; j < dataLengths.size(); ++j)
      if (i < dataLengths[j]) indices[j].push_back(next++);
  for (int i = 0; i < blocks.ecCodewordsPerBlock(); ++i)
    for (auto& block : indices) block.push_back(next++);
  return indices;
}

// The data codewords of a byte-mode segment as the standard builds them: mode, count, bytes,
// terminator, then the pad codewords 0xEC and 0x11 in turn.
TByteArray ByteModeCodewords(const std::string& data, int version, int dataCodewords) {
  std::vector<bool> bits;
  auto put = [&bits](int value, int width) {
    for (int i = width - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  };
  put(4, 4);
  put(static_cast<int>(data.size()), version < 10 ? 8 : 16);
  for (unsigned char c : data) put(c, 8);
  for (int i = 0; i < 4 && static_cast<int>(bits.size()) < 8 * dataCodewords; ++i)
    bits.push_back(false);
  while (bits.size() % 8 != 0) bits.push_back(false);
  TByteArray codewords;
  for (size_t i = 0; i < bits.size(); i += 8) {
    int byte = 0;
    for (size_t b = 0; b < 8; ++b) byte = (byte << 1) | bits[i + b];
    codewords.push_back(static_cast<uint8_t>(byte));
  }
  for (int pad = 0; static_cast<int>(codewords.size()) < dataCodewords; ++pad)
    codewords.push_back(pad % 2 == 0 ? 0xEC : 0x11);
  return codewords;
}

std::unique_ptr<TDecoderResult> Decode(TBitMatrix grid) {
  return TQRDecoder().decode(grid, nullptr);
}

// Every version at every level, from qrencode: a byte-mode symbol filled to capacity (text
// and raw bytes exact), read straight, transposed, with every block corrupted up to its
// capacity, and with one codeword more, which must give no result.
TEST(QRDecoderTest, EveryVersionAndLevelFromAnIndependentEncoder) {
  std::vector<TSymbolJob> jobs;
  std::vector<std::string> texts;
  for (int number = 1; number <= 40; ++number)
    for (int l = 0; l < 4; ++l) {
      const int dataCodewords = DataCodewords(*TVersion::getVersionForNumber(number), l);
      const int capacity = (dataCodewords * 8 - 4 - (number < 10 ? 8 : 16)) / 8;
      std::string text;
      for (int i = 0; static_cast<int>(text.size()) < capacity; ++i)
        text += static_cast<char>(i % 17 == 16 ? '\n' : ' ' + (i * 7 + number) % 95);
      texts.push_back(text);
      jobs.push_back({"-8 -v " + std::to_string(number) + " -l " + kLevelNames[l], text});
    }
  const auto grids = QrencodeSymbols(jobs);
  std::mt19937 random(42);
  for (int number = 1; number <= 40; ++number) {
    const TVersion& version = *TVersion::getVersionForNumber(number);
    const auto codewordModules = CodewordModules(version);
    for (int l = 0; l < 4; ++l) {
      SCOPED_TRACE(std::to_string(number) + kLevelNames[l]);
      const size_t job = 4 * (number - 1) + l;
      ASSERT_TRUE(grids[job].has_value());
      const TBitMatrix& grid = *grids[job];
      ASSERT_EQ(grid.height(), version.DimensionForVersion());

      const auto result = Decode(grid.Clone());
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->Text(), texts[job]);
      EXPECT_EQ(result->RawBytes(), ByteModeCodewords(texts[job], number, DataCodewords(version, l)));
      ASSERT_EQ(result->ByteSegments().size(), 1u);
      EXPECT_EQ(result->ECLevel(), kLevelNames[l]);
      EXPECT_EQ(result->Other(), nullptr);
      EXPECT_FALSE(result->StructuredAppend());

      const auto mirrored = Decode(Transposed(grid));
      ASSERT_NE(mirrored, nullptr);
      EXPECT_EQ(mirrored->Text(), texts[job]);
      ASSERT_NE(mirrored->Other(), nullptr);
      EXPECT_TRUE(mirrored->Other()->IsMirrored());

      // Every block gets `capacity` errors at random places among its data and
      // error-correction codewords; then one block gets one more.
      const TVersion::TECBlocks& blocks = version.getECBlocksForLevel(*kLevels[l]);
      const int capacity = blocks.ecCodewordsPerBlock() / 2;
      TBitMatrix corrupted = grid.Clone();
      auto corrupt = [&](int codeword) {
        const int flips = std::uniform_int_distribution<int>(1, 255)(random);
        for (int b = 0; b < 8; ++b)
          if ((flips >> b) & 1)
            corrupted.flip(codewordModules[codeword][b].first, codewordModules[codeword][b].second);
      };
      std::vector<std::vector<int>> untouched = Interleaving(blocks);
      for (auto& block : untouched) {
        std::shuffle(block.begin(), block.end(), random);
        for (int e = 0; e < capacity; ++e) {
          corrupt(block.back());
          block.pop_back();
        }
      }
      const auto corrected = Decode(corrupted.Clone());
      ASSERT_NE(corrected, nullptr);
      EXPECT_EQ(corrected->Text(), texts[job]);
      const auto correctedMirrored = Decode(Transposed(corrupted));
      ASSERT_NE(correctedMirrored, nullptr);
      EXPECT_EQ(correctedMirrored->Text(), texts[job]);

      corrupt(untouched[std::uniform_int_distribution<size_t>(0, untouched.size() - 1)(random)]
                  .back());
      EXPECT_EQ(Decode(corrupted.Clone()), nullptr);
    }
  }
}

// Codewords whose modules the sampler doubts are erasures: each block loses all but a few
// error-correction codewords to them and has one error besides, which plain correction cannot
// undo and erasures can; one error more would use the reserve and gives no result. So does
// noise with doubts.
TEST(QRDecoderTest, DoubtfulModulesAsErasures) {
  struct Case {
    int version;
    int level;  // index into kLevels
  };
  const Case cases[] = {{2, 0}, {5, 2}, {7, 1}};
  std::vector<TSymbolJob> jobs;
  for (const Case& c : cases)
    jobs.push_back({"-8 -v " + std::to_string(c.version) + " -l " + kLevelNames[c.level],
                    "doubted " + std::to_string(c.version)});
  const auto grids = QrencodeSymbols(jobs);
  std::mt19937 random(7);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(jobs[k].options);
    ASSERT_TRUE(grids[k].has_value());
    const TVersion& version = *TVersion::getVersionForNumber(c.version);
    const auto codewordModules = CodewordModules(version);
    const TVersion::TECBlocks& blocks = version.getECBlocksForLevel(*kLevels[c.level]);
    const int ec = blocks.ecCodewordsPerBlock();
    const int erased = ec - TQRDecoder::kErasureReserve - 2;
    TBitMatrix corrupted = grids[k]->Clone();
    TBitMatrix doubtful(corrupted.width());
    std::vector<int> spare;  // one untouched codeword per block, for the error too many
    const auto corrupt = [&](int codeword) {
      const int flips = std::uniform_int_distribution<int>(1, 255)(random);
      for (int b = 0; b < 8; ++b)
        if ((flips >> b) & 1)
          corrupted.flip(codewordModules[codeword][b].first, codewordModules[codeword][b].second);
    };
    for (std::vector<int> block : Interleaving(blocks)) {
      std::shuffle(block.begin(), block.end(), random);
      for (int e = 0; e < erased; ++e) {
        corrupt(block[e]);
        for (const auto& [x, y] : codewordModules[block[e]]) doubtful.SetBit(x, y, true);
      }
      corrupt(block[erased]);
      spare.push_back(block[erased + 1]);
    }
    TQRDecoder decoder;
    TBitMatrix plain = corrupted.Clone();
    EXPECT_EQ(decoder.decode(plain), nullptr);
    const auto read = decoder.decodeWithDoubts(corrupted, doubtful);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Text(), jobs[k].data);
    const auto mirrored = decoder.decodeWithDoubts(Transposed(corrupted), Transposed(doubtful));
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(mirrored->Text(), jobs[k].data);
    ASSERT_NE(mirrored->Other(), nullptr);
    EXPECT_TRUE(mirrored->Other()->IsMirrored());

    corrupt(spare[std::uniform_int_distribution<size_t>(0, spare.size() - 1)(random)]);
    EXPECT_EQ(decoder.decodeWithDoubts(corrupted, doubtful), nullptr);
  }

  TQRDecoder decoder;
  for (int trial = 0; trial < 400; ++trial) {
    const int dimension = 21 + 4 * (trial % 5);
    TBitMatrix noise(dimension), doubts(dimension);
    for (int y = 0; y < dimension; ++y)
      for (int x = 0; x < dimension; ++x) {
        noise.SetBit(x, y, random() & 1);
        doubts.SetBit(x, y, random() % 4 == 0);
      }
    EXPECT_EQ(decoder.decodeWithDoubts(noise, doubts), nullptr) << trial;
  }
}

}  // namespace
}  // namespace quillon
