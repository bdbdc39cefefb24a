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
  // For a grid that decode() does not read, its format or version information being damaged:
  // the grid read with the likeliest format informations in turn (the one decode() tried
  // left out), with the version its size gives where the version information is unreadable,
  // as it stands and mirrored. bits is left as it is. Null when no guess decodes; malformed
  // data under a guess is a failed guess, never an error.
  std::unique_ptr<TDecoderResult> decodeGuessingFormat(const TBitMatrix& bits,
                                                       const THintDictionary* hints = nullptr);

  // The share (0 to 1) of the modules of the three finder patterns with their separators
  // and of the two timing patterns that read as a QR symbol has them; 0 for a grid that is
  // not square or smaller than a version 1 symbol. Reading the same transposed, it tells a
  // grid worth the slower readings from one sampled off a finder-like structure.
  static float functionPatternMatch(const TBitMatrix& bits);

 private:
  std::unique_ptr<TDecoderResult> decodeParsed(TBitMatrixParser& parser,
                                               const THintDictionary* hints);
  bool correctBlock(TByteArray& codewordBytes, int numDataCodewords);

  TReedSolomonDecoder rsDecoder;
  std::vector<int> codewordsInts;  // scratch for correctBlock
};

}  // namespace quillon
