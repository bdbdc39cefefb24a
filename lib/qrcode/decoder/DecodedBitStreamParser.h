#pragma once

#include <memory>

#include "core/DecodeHintType.h"
#include "core/ResultMetadataType.h"
#include "qrcode/decoder/DecoderResult.h"
#include "qrcode/decoder/ErrorCorrectionLevel.h"
#include "qrcode/decoder/Version.h"

namespace quillon {

// Turns the corrected data codewords of a QR symbol into text: numeric, alphanumeric, byte,
// Kanji and Hanzi segments, ECI character sets, FNC1 and structured append. Stateless.
class TDecodedBitStreamParser {
 public:
  // bytes: all data codewords in order; ecLevel and hints may be null. Null when the stream
  // is malformed; an alphanumeric code outside the set raises TGeneralError
  // "Format exception".
  static std::unique_ptr<TDecoderResult> decode(const TByteArray& bytes, const TVersion& version,
                                                const TErrorCorrectionLevel* ecLevel,
                                                const THintDictionary* hints);
};

}  // namespace quillon
