#pragma once

#include <string>
#include <vector>

#include "core/BitMatrix.h"
#include "qrcode/decoder/ErrorCorrectionLevel.h"

namespace quillon {

// One of the 40 QR versions (symbol sizes): dimension, alignment pattern centres and, per
// error-correction level, the split of the codewords into Reed-Solomon blocks. The 40 objects
// are shared and immutable; they are compared by identity and never freed by callers.
class TVersion {
 public:
  // A group of `count` equal blocks with `dataCodewords` data codewords each.
  class TECB {
   public:
    TECB(int count, int dataCodewords) : Fcount(count), FdataCodewords(dataCodewords) {}
    int count() const { return Fcount; }
    int dataCodewords() const { return FdataCodewords; }

   private:
    int Fcount;
    int FdataCodewords;
  };

  // The block structure of one version at one level: one or two groups, the group with
  // fewer data codewords per block first, and the error-correction codewords of every block.
  class TECBlocks {
   public:
    TECBlocks(int ecCodewordsPerBlock, std::vector<TECB> ecBlocks)
        : FecBlocks(std::move(ecBlocks)), FecCodewordsPerBlock(ecCodewordsPerBlock) {}
    int ecCodewordsPerBlock() const { return FecCodewordsPerBlock; }
    int NumBlocks() const;
    int TotalECCodewords() const { return NumBlocks() * FecCodewordsPerBlock; }
    const std::vector<TECB>& getECBlocks() const { return FecBlocks; }

   private:
    std::vector<TECB> FecBlocks;
    int FecCodewordsPerBlock;
  };

  // Raises TInvalidArgumentError "version number needs to be between 1 and 40" outside 1 .. 40.
  static const TVersion* getVersionForNumber(int versionNumber);
  // The version of a grid `dimension` modules wide, or null when there is none.
  static const TVersion* getProvisionalVersionForDimension(int dimension);
  // The version whose 18-bit version information is within 3 bits of versionBits (ties to
  // the lower version), or null.
  static const TVersion* decodeVersionInformation(int versionBits);

  TVersion(const TVersion&) = delete;
  TVersion& operator=(const TVersion&) = delete;

  const TECBlocks& getECBlocksForLevel(const TErrorCorrectionLevel& ecLevel) const {
    return FecBlocks[ecLevel.ordinal()];
  }
  // A new DimensionForVersion() square matrix with every function-pattern module set:
  // finder patterns with separators and format information, timing and alignment patterns,
  // version information.
  TBitMatrix buildFunctionPattern() const;

  int DimensionForVersion() const { return 17 + 4 * FversionNumber; }
  // Row/column coordinates of the alignment pattern centres, increasing; empty for version 1.
  const std::vector<int>& alignmentPatternCenters() const { return FalignmentPatternCenters; }
  int TotalCodewords() const { return FTotalCodewords; }
  int versionNumber() const { return FversionNumber; }
  std::string ToString() const { return std::to_string(FversionNumber); }

 private:
  friend struct TVersionTable;
  TVersion(int versionNumber, std::vector<int> alignmentPatternCenters,
           std::vector<TECBlocks> ecBlocks);

  std::vector<int> FalignmentPatternCenters;
  std::vector<TECBlocks> FecBlocks;  // indexed by the level's ordinal: L, M, Q, H
  int FTotalCodewords;
  int FversionNumber;
};

}  // namespace quillon
