/*
 * Turns a module grid into a decoded result by readings of rising cost, which all end in
 * decodeParsed: it gets version, format and codewords from the parser, splits the codewords into
 * blocks, corrects each block and hands the data codewords to the bit stream parser. The plain
 * reading works on the caller's grid, while the guessing ones work on copies and try likely format
 * informations in turn, with or without erasures for doubtful codewords. Block correction shares
 * one scratch vector, so a decoder object must not be used by two threads at once.
 */
#include "qrcode/decoder/QRDecoder.h"

#include <algorithm>
#include <cstdlib>

#include "core/Exceptions.h"

#include "qrcode/decoder/BitMatrixParser.h"
#include "qrcode/decoder/DataBlock.h"
#include "qrcode/decoder/DecodedBitStreamParser.h"
#include "qrcode/decoder/FinderAndTimingModules.h"

namespace quillon {

std::unique_ptr<TDecoderResult> TQRDecoder::decode(TBitMatrix& bits, const THintDictionary* hints) {
  const std::unique_ptr<TBitMatrixParser> parser = TBitMatrixParser::createBitMatrixParser(bits);
  if (!parser) return nullptr;
  // Only a null result leads to the mirrored reading; an exception from the bit stream leaves the
  // method here.
  if (auto result = decodeParsed(*parser, hints)) return result;

  // Undo the unmasking of the first attempt, then read everything transposed.
  parser->remask();
  parser->setMirror(true);
  // Version and format are checked before the grid is transposed, so a grid lacking either gives
  // null without a second codeword pass.
  if (parser->readVersion() == nullptr) return nullptr;
  if (!parser->readFormatInformation()) return nullptr;
  parser->mirror();
  std::unique_ptr<TDecoderResult> result = decodeParsed(*parser, hints);
  if (result) result->setOther(std::make_unique<TQRCodeDecoderMetaData>(true));
  return result;
}

namespace {

// Format informations tried per orientation when a grid's own is unreadable: the nearest
// few hold the right one far more often than the rest, and each guess costs a full
// Reed-Solomon pass.
constexpr size_t kFormatGuesses = 8;
// With doubts, only the nearest two: each guess costs erasure passes too.
constexpr size_t kDoubtedFormatGuesses = 2;

}  // namespace

std::unique_ptr<TDecoderResult> TQRDecoder::decodeGuessingFormat(const TBitMatrix& bits,
                                                                 const THintDictionary* hints) {
  return decodeGuessing(bits, nullptr, kFormatGuesses, hints);
}

std::unique_ptr<TDecoderResult> TQRDecoder::decodeWithDoubts(const TBitMatrix& bits,
                                                             const TBitMatrix& doubtful,
                                                             const THintDictionary* hints) {
  if (doubtful.width() != bits.width() || doubtful.height() != bits.height()) return nullptr;
  return decodeGuessing(bits, &doubtful, kDoubtedFormatGuesses, hints);
}

std::unique_ptr<TDecoderResult> TQRDecoder::decodeGuessing(const TBitMatrix& bits,
                                                           const TBitMatrix* doubtful,
                                                           size_t formatGuesses,
                                                           const THintDictionary* hints) {
  for (bool mirrored : {false, true}) {
    // A fresh copy for each orientation, since mirroring changes the grid in place and bits must
    // stay as it is.
    TBitMatrix grid = bits;
    std::unique_ptr<TBitMatrixParser> parser = TBitMatrixParser::createBitMatrixParser(grid);
    if (!parser) return nullptr;
    std::optional<TBitMatrix> doubts;
    if (doubtful != nullptr) doubts = *doubtful;
    if (mirrored) {
      parser->mirror();
      // The doubts have to be transposed together with the grid, or they would mark the wrong
      // modules.
      if (doubts) TBitMatrixParser::createBitMatrixParser(*doubts)->mirror();
    }
    const TVersion* read = parser->readVersion();
    const TVersion* version =
        read != nullptr ? read : TVersion::getProvisionalVersionForDimension(grid.height());
    if (version == nullptr) return nullptr;
    // Damage can also bring a reading within reach of the wrong code word: the read format
    // information is one guess among the likeliest, and decode() has tried it already when
    // the version was read too (without doubts).
    const std::optional<TFormatInformation> format = parser->readFormatInformation();
    const auto [bits1, bits2] = parser->readFormatBits();
    std::vector<TFormatInformation> guesses =
        TFormatInformation::likeliest(bits1, bits2, formatGuesses);
    // The list was already cut to formatGuesses, so removing the format tried before leaves one
    // guess fewer, 7 instead of 8, rather than bringing in the next nearest.
    if (!doubts && read != nullptr && format)
      guesses.erase(std::remove(guesses.begin(), guesses.end(), *format), guesses.end());
    for (const TFormatInformation& guess : guesses) {
      // Reading codewords unmasks the grid in place, so each guess needs its own copy; otherwise
      // the mask of one guess would spoil the next.
      TBitMatrix attempt = grid;
      std::unique_ptr<TBitMatrixParser> guessed = TBitMatrixParser::createBitMatrixParser(attempt);
      // Must come before decodeParsed, which asks the parser for the version and the format.
      guessed->assume(*version, guess);
      std::unique_ptr<TDecoderResult> result;
      try {
        result = decodeParsed(*guessed, hints, doubts ? &*doubts : nullptr);
      } catch (const TGeneralError&) {
        // Malformed data under one guess says nothing about the others. Exceptions of types not
        // derived from TGeneralError still propagate.
        continue;
      }
      if (!result) continue;
      if (mirrored) result->setOther(std::make_unique<TQRCodeDecoderMetaData>(true));
      return result;
    }
  }
  return nullptr;
}

float TQRDecoder::functionPatternMatch(const TBitMatrix& bits) {
  const int dimension = bits.width();
  if (dimension < 21 || bits.height() != dimension) return 0.0f;
  int matches = 0, total = 0;
  const auto expect = [&](int x, int y, bool dark) {
    ++total;
    if (bits.GetBit(x, y) == dark) ++matches;
  };
  // At dimension 21 this visits 3 * 64 finder and separator modules and 2 * 5 timing modules, 202
  // in all, so 101 matches give 0.5. The size check above also keeps total from being zero.
  ForEachFinderAndTimingModule(dimension, expect);
  return static_cast<float>(matches) / static_cast<float>(total);
}

std::unique_ptr<TDecoderResult> TQRDecoder::decodeParsed(TBitMatrixParser& parser,
                                                         const THintDictionary* hints,
                                                         const TBitMatrix* doubtful) {
  const TVersion* version = parser.readVersion();
  if (version == nullptr) return nullptr;
  const std::optional<TFormatInformation> formatInfo = parser.readFormatInformation();
  if (!formatInfo) return nullptr;
  const TErrorCorrectionLevel& ecLevel = formatInfo->ErrorCorrectionLevel();
  TByteArray doubts;
  const TByteArray codewords =
      doubtful != nullptr ? parser.readCodewords(*doubtful, doubts) : parser.readCodewords();
  if (codewords.empty()) return nullptr;
  std::vector<TDataBlock> dataBlocks = TDataBlock::getDataBlocks(codewords, *version, ecLevel);
  std::vector<TDataBlock> blockDoubts;
  // The doubts pass through the same split as the codewords, so that entry i of a doubt block
  // belongs to codeword i of the data block with the same index.
  if (doubtful != nullptr) blockDoubts = TDataBlock::getDataBlocks(doubts, *version, ecLevel);

  int totalBytes = 0;
  for (const TDataBlock& dataBlock : dataBlocks) totalBytes += dataBlock.getNumDataCodewords();
  TByteArray resultBytes;
  resultBytes.reserve(totalBytes);
  for (size_t b = 0; b < dataBlocks.size(); ++b) {
    TByteArray& codewordBytes = dataBlocks[b].getCodewords();
    const int numDataCodewords = dataBlocks[b].getNumDataCodewords();
    const bool corrected =
        doubtful != nullptr
            ? correctBlockDoubting(codewordBytes, numDataCodewords, blockDoubts[b].getCodewords())
            : correctBlock(codewordBytes, numDataCodewords);
    // One block beyond correction fails the whole symbol; no partial data is returned.
    if (!corrected) return nullptr;
    resultBytes.insert(resultBytes.end(), codewordBytes.begin(),
                       codewordBytes.begin() + numDataCodewords);
  }
  return TDecodedBitStreamParser::decode(resultBytes, *version, &ecLevel, hints);
}

bool TQRDecoder::correctBlock(TByteArray& codewordBytes, int numDataCodewords) {
  // Correction runs on a copy, so codewordBytes is unchanged on failure and correctBlockDoubting
  // can start again from the original reading.
  codewordsInts.assign(codewordBytes.begin(), codewordBytes.end());
  // A block of 26 codewords with 19 data codewords has 7 for correction, enough for 3 errors at
  // unknown places.
  const int numECCodewords = static_cast<int>(codewordBytes.size()) - numDataCodewords;
  if (!rsDecoder.decode(codewordsInts, numECCodewords)) return false;
  // Only the data codewords are needed from here on.
  for (int i = 0; i < numDataCodewords; ++i)
    codewordBytes[i] = static_cast<uint8_t>(codewordsInts[i]);
  return true;
}

bool TQRDecoder::correctBlockDoubting(TByteArray& codewordBytes, int numDataCodewords,
                                      const TByteArray& doubts) {
  if (correctBlock(codewordBytes, numDataCodewords)) return true;
  const int numECCodewords = static_cast<int>(codewordBytes.size()) - numDataCodewords;
  // With 10 error-correction codewords the limit is 8. A block with no more of them than the
  // reserve gets no erasure attempt.
  const int limit = numECCodewords - kErasureReserve;
  if (limit <= 0) return false;
  std::vector<int> doubted;
  for (int i = 0; i < static_cast<int>(doubts.size()); ++i)
    if (doubts[i] > 0) doubted.push_back(i);
  // The most doubted come first, because each try takes its erasures from the front of this list.
  // Equal doubts stay in codeword order.
  std::stable_sort(doubted.begin(), doubted.end(),
                   [&](int a, int b) { return doubts[a] > doubts[b]; });
  // Every doubted codeword the reserve allows, then only those doubted more than once.
  const auto twice = std::count_if(doubted.begin(), doubted.end(), [&](int i) { return doubts[i] > 1; });
  std::vector<size_t> tries{std::min(doubted.size(), static_cast<size_t>(limit))};
  // With 12 doubted codewords, 4 of them more than once, and a limit of 8, the tries are 8 and
  // then 4. A second count that is not smaller would repeat the first try or exceed the limit.
  if (twice > 0 && static_cast<size_t>(twice) < tries.front()) tries.push_back(static_cast<size_t>(twice));
  for (const size_t count : tries) {
    // Reloaded for each try, since the one before may have altered the scratch values.
    codewordsInts.assign(codewordBytes.begin(), codewordBytes.end());
    const std::span<const int> erasures(doubted.data(), count);
    if (!rsDecoder.decode(codewordsInts, numECCodewords, erasures)) continue;
    // The errors found beside the erasures must leave the reserve unused too, or a block far
    // from every codeword could pass for the nearest one.
    int errors = 0;
    // The whole block is compared, error-correction codewords included, because errors there use
    // up capacity as well.
    for (int i = 0; i < static_cast<int>(codewordBytes.size()); ++i)
      if (codewordsInts[i] != codewordBytes[i] &&
          std::find(erasures.begin(), erasures.end(), i) == erasures.end())
        ++errors;
    // An error costs two error-correction codewords, an erasure one. With a limit of 8, 4 erasures
    // leave room for 2 errors; a third makes 10 and the try is rejected.
    if (2 * errors + static_cast<int>(count) > limit) continue;
    for (int i = 0; i < numDataCodewords; ++i)
      codewordBytes[i] = static_cast<uint8_t>(codewordsInts[i]);
    return true;
  }
  return false;
}

}  // namespace quillon
