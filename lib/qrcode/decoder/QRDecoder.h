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

  // For a grid that neither reading above decodes, whose modules doubtful marks as uncertain
  // (same size, set = doubtful): every block that does not correct as it stands is corrected
  // again with its doubtful codewords as erasures, the most doubtful first, where twice the
  // errors found beside them plus the erasures leave kErasureReserve error-correction
  // codewords unused: at the code's full capacity about one grid of noise in 200 decodes,
  // two short of it none of 200 000. Read with the format
  // information as read or the likeliest two, as it stands and mirrored; bits and doubtful are
  // left as they are. Null when nothing decodes; malformed data is no result, never an error.
  std::unique_ptr<TDecoderResult> decodeWithDoubts(const TBitMatrix& bits,
                                                   const TBitMatrix& doubtful,
                                                   const THintDictionary* hints = nullptr);
  static constexpr int kErasureReserve = 2;

  // The share (0 to 1) of the modules of the three finder patterns with their separators
  // and of the two timing patterns that read as a QR symbol has them; 0 for a grid that is
  // not square or smaller than a version 1 symbol. Reading the same transposed, it tells a
  // grid worth the slower readings from one sampled off a finder-like structure.
  static float functionPatternMatch(const TBitMatrix& bits);

 private:
  // doubtful: as decodeWithDoubts takes it, or null for plain correction.
  std::unique_ptr<TDecoderResult> decodeParsed(TBitMatrixParser& parser,
                                               const THintDictionary* hints,
                                               const TBitMatrix* doubtful = nullptr);
  // The grid read with the likeliest formatGuesses format informations, as it stands and
  // mirrored; malformed data under a guess is a failed guess.
  std::unique_ptr<TDecoderResult> decodeGuessing(const TBitMatrix& bits,
                                                 const TBitMatrix* doubtful, size_t formatGuesses,
                                                 const THintDictionary* hints);
  bool correctBlock(TByteArray& codewordBytes, int numDataCodewords);
  // correctBlock, then with the codewords doubted most (doubts: per codeword) as erasures.
  bool correctBlockDoubting(TByteArray& codewordBytes, int numDataCodewords,
                            const TByteArray& doubts);

  TReedSolomonDecoder rsDecoder;
  std::vector<int> codewordsInts;  // scratch for correctBlock
};

}  // namespace quillon
