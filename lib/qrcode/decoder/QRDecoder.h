#pragma once

#include <memory>

#include "common/reedsolomon/ReedSolomonDecoder.h"
#include "core/BitMatrix.h"
#include "core/DecodeHintType.h"
#include "qrcode/decoder/DecoderResult.h"

namespace quillon {

class TBitMatrixParser;

// Decodes a sampled QR module grid: format and version, codewords, Reed-Solomon correction
// of every block and the bit stream; failing that, once more on the mirrored grid.
class TQRDecoder {
 public:
  TQRDecoder() : rsDecoder(TGenericGF::QRCodeField256()) {}

  // bits: the module grid (one bit per module, set = dark), changed in place. hints may be
  // null. Null when the grid does not decode; a result read mirrored carries Other() with
  // IsMirrored(). "Format exception" (TGeneralError) from the bit stream passes through.
  std::unique_ptr<TDecoderResult> decode(TBitMatrix& bits, const THintDictionary* hints = nullptr);

 private:
  std::unique_ptr<TDecoderResult> decodeParsed(TBitMatrixParser& parser,
                                               const THintDictionary* hints);
  bool correctBlock(TByteArray& codewordBytes, int numDataCodewords);

  TReedSolomonDecoder rsDecoder;
  std::vector<int> codewordsInts;  // scratch for correctBlock
};

}  // namespace quillon
