/*
 * Reads a sampled module grid as format information, version and codewords. Reading the codewords
 * fetches format and version first, takes the data mask off the grid itself, and then walks the
 * modules outside the function pattern. For a mirrored second reading the order matters: remask()
 * while the old format is still held, then setMirror(true), then read version and format, and only
 * then mirror(), because module() swaps coordinates while the codeword loop does not.
 */
#include "qrcode/decoder/BitMatrixParser.h"

#include "qrcode/decoder/Datamask.h"
#include "qrcode/decoder/InformationModules.h"

namespace quillon {

std::unique_ptr<TBitMatrixParser> TBitMatrixParser::createBitMatrixParser(TBitMatrix& bitMatrix) {
  // Valid sizes are 17 + 4 * version, such as 21, 25 and 29, each leaving 1 when divided by 4.
  const int dimension = bitMatrix.height();
  // A grid that is not square would send the reads below outside it.
  if (dimension < 21 || (dimension & 3) != 1 || bitMatrix.width() != dimension) return nullptr;
  return std::unique_ptr<TBitMatrixParser>(new TBitMatrixParser(bitMatrix));
}

std::optional<bool> TBitMatrixParser::module(int x, int y) const {
  return mirrored ? BitMatrix->GetBit(y, x) : BitMatrix->GetBit(x, y);
}

std::optional<TFormatInformation> TBitMatrixParser::readFormatInformation() {
  // Only a successful decode is held; after a failure the next call reads the modules again.
  if (parsedFormatInfo) return parsedFormatInfo;
  const auto [formatInfoBits1, formatInfoBits2] = readFormatBits();
  parsedFormatInfo = TFormatInformation::decodeFormatInformation(formatInfoBits1, formatInfoBits2);
  return parsedFormatInfo;
}

std::pair<int, int> TBitMatrixParser::readFormatBits() const {
  // Every module of a grid can be read.
  return *ReadFormatBits(BitMatrix->height(),
                         [this](int x, int y) { return module(x, y); });
}

const TVersion* TBitMatrixParser::readVersion() {
  if (parsedVersion != nullptr) return parsedVersion;
  const int dimension = BitMatrix->height();
  // A height of 41 gives (41 - 17) / 4 = 6, and up to there the size alone decides. From 45,
  // version 7, the version is read from the grid. A version set by assume() was already returned
  // above.
  const int provisionalVersion = (dimension - 17) / 4;
  if (provisionalVersion <= 6) return TVersion::getVersionForNumber(provisionalVersion);
  parsedVersion =
      ReadVersionInformation(dimension, 0, [this](int x, int y) { return module(x, y); });
  return parsedVersion;
}

TByteArray TBitMatrixParser::readCodewords() { return readCodewordsMarked(nullptr, nullptr); }

TByteArray TBitMatrixParser::readCodewords(const TBitMatrix& doubtful, TByteArray& doubts) {
  return readCodewordsMarked(&doubtful, &doubts);
}

TByteArray TBitMatrixParser::readCodewordsMarked(const TBitMatrix* doubtful, TByteArray* doubts) {
  const std::optional<TFormatInformation> formatInfo = readFormatInformation();
  if (!formatInfo) return {};
  const TVersion* version = readVersion();
  if (version == nullptr) return {};
  const int dimension = BitMatrix->height();
  // Done only once format and version are both known, so an earlier return leaves the grid as it
  // was. The returns further down leave it unmasked.
  TDataMask::forReference(formatInfo->DataMask()).unmaskBitMatrix(*BitMatrix, dimension);
  const TBitMatrix functionPattern = version->buildFunctionPattern();

  TByteArray result(version->TotalCodewords());
  if (doubts != nullptr) doubts->assign(result.size(), 0);
  int resultOffset = 0;
  int doubtsRead = 0;
  int currentByte = 0;
  int bitsRead = 0;
  bool readingUp = true;
  // Column pairs from the right, skipping the vertical timing pattern in column 6.
  for (int j = dimension - 1; j > 0; j -= 2) {
    // The first column of a pair is even until this step: 8, then 6 becomes 5, then 3 and 1.
    // Without it column 6 would be paired with a data column and the later pairs would be off by
    // one.
    if (j == 6) --j;
    for (int count = 0; count < dimension; ++count) {
      // The first pair is read from the bottom row up, and the direction turns after each pair.
      const int i = readingUp ? dimension - 1 - count : count;
      for (int col = 0; col < 2; ++col) {
        if (functionPattern.GetBit(j - col, i)) continue;
        ++bitsRead;
        currentByte = (currentByte << 1) | (BitMatrix->GetBit(j - col, i) ? 1 : 0);
        if (doubtful != nullptr) doubtsRead += doubtful->GetBit(j - col, i) ? 1 : 0;
        if (bitsRead == 8) {
          // More codewords than the version holds means the grid does not fit it.
          if (resultOffset == static_cast<int>(result.size())) return {};
          // Between 0 and 8, the number of marked modules among the eight that formed this
          // codeword.
          if (doubts != nullptr) (*doubts)[resultOffset] = static_cast<uint8_t>(doubtsRead);
          result[resultOffset++] = static_cast<uint8_t>(currentByte);
          bitsRead = 0;
          doubtsRead = 0;
          currentByte = 0;
        }
      }
    }
    readingUp = !readingUp;
  }
  // Up to seven bits left over after the last full codeword are dropped without counting as an
  // error.
  if (resultOffset != version->TotalCodewords()) return {};
  return result;
}

void TBitMatrixParser::remask() {
  // Flipping is its own inverse, so this expects a grid that the held format has already unmasked;
  // on a grid still masked it would take the mask off instead.
  if (!parsedFormatInfo) return;
  TDataMask::forReference(parsedFormatInfo->DataMask())
      .unmaskBitMatrix(*BitMatrix, BitMatrix->height());
}

// The held values belong to the other orientation, so they are dropped, including any set by
// assume().
void TBitMatrixParser::setMirror(bool mirror) {
  parsedVersion = nullptr;
  parsedFormatInfo.reset();
  mirrored = mirror;
}

void TBitMatrixParser::mirror() {
  // y starts above the diagonal so that each pair is visited once; visiting it twice would swap it
  // back. Two unequal bits are exchanged by flipping both.
  for (int x = 0; x < BitMatrix->width(); ++x)
    for (int y = x + 1; y < BitMatrix->height(); ++y)
      if (BitMatrix->GetBit(x, y) != BitMatrix->GetBit(y, x)) {
        BitMatrix->flip(y, x);
        BitMatrix->flip(x, y);
      }
}

}  // namespace quillon
