#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "core/BitMatrix.h"
#include "core/ResultMetadataType.h"
#include "qrcode/decoder/FormatInformation.h"
#include "qrcode/decoder/Version.h"

namespace quillon {

// Reads format and version information and the codewords of one sampled QR module grid
// (one bit per module, set = dark), which it changes in place: unmasking, remasking and
// transposing for the mirrored reading. The grid must outlive the parser.
class TBitMatrixParser {
 public:
  // A parser, or null when the grid is not square, or its height is below 21 or not 1 mod 4.
  static std::unique_ptr<TBitMatrixParser> createBitMatrixParser(TBitMatrix& bitMatrix);

  // Both read once and held until setMirror; empty/null when unreadable.
  std::optional<TFormatInformation> readFormatInformation();
  // The two 15-bit format readings as they stand, around the top-left finder pattern and
  // split between the other two.
  std::pair<int, int> readFormatBits() const;
  // Holds version and format as if read, for a grid whose own are unreadable.
  void assume(const TVersion& version, const TFormatInformation& format) {
    parsedVersion = &version;
    parsedFormatInfo = format;
  }
  const TVersion* readVersion();
  // The codewords in reading order, TotalCodewords long, after unmasking the grid in place;
  // empty when format or version cannot be read.
  TByteArray readCodewords();
  // The same, and for each codeword how many of its modules doubtful marks (set = doubtful;
  // the grid's size, and transposed with it by mirror()): doubts, in the codewords' order.
  TByteArray readCodewords(const TBitMatrix& doubtful, TByteArray& doubts);
  // Puts the data mask of the held format information back; without one does nothing.
  void remask();
  // Forgets the version and format information read and reads mirrored from now on.
  void setMirror(bool mirror);
  // Transposes the grid in place.
  void mirror();

 private:
  explicit TBitMatrixParser(TBitMatrix& bitMatrix) : BitMatrix(&bitMatrix) {}
  // The module at column x, row y (exchanged when mirrored); always readable.
  std::optional<bool> module(int x, int y) const;
  TByteArray readCodewordsMarked(const TBitMatrix* doubtful, TByteArray* doubts);

  TBitMatrix* BitMatrix;
  bool mirrored = false;
  const TVersion* parsedVersion = nullptr;
  std::optional<TFormatInformation> parsedFormatInfo;
};

}  // namespace quillon
