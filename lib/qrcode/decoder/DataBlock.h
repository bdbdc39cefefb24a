#pragma once

#include <vector>

#include "core/ResultMetadataType.h"
#include "qrcode/decoder/ErrorCorrectionLevel.h"
#include "qrcode/decoder/Version.h"

namespace quillon {

// One Reed-Solomon block of a QR symbol: its data codewords followed by its
// error-correction codewords.
class TDataBlock {
 public:
  TDataBlock(int numDataCodewords, TByteArray codewords)
      : codewords(std::move(codewords)), NumDataCodewords(numDataCodewords) {}

  // Undoes the interleaving of the symbol's codewords: the blocks in the order of the
  // version's block groups at ecLevel. A rawCodewords length other than the version's
  // TotalCodewords raises TInvalidArgumentError "Arguments in error".
  static std::vector<TDataBlock> getDataBlocks(const TByteArray& rawCodewords,
                                               const TVersion& version,
                                               const TErrorCorrectionLevel& ecLevel);

  int getNumDataCodewords() const { return NumDataCodewords; }
  const TByteArray& getCodewords() const { return codewords; }
  TByteArray& getCodewords() { return codewords; }

 private:
  TByteArray codewords;
  int NumDataCodewords;
};

}  // namespace quillon
