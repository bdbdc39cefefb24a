/*
 * Builds the result of decoding one symbol, taking its strings and byte arrays by value and moving
 * them into the fields.
 */
#include "qrcode/decoder/DecoderResult.h"

#include "core/Exceptions.h"

namespace quillon {

TDecoderResult::TDecoderResult(TByteArray rawBytes, std::string text, TByteSegments byteSegments,
                               std::string ecLevel, int saSequence, int saParity)
    : FByteSegments(std::move(byteSegments)),
      FECLevel(std::move(ecLevel)),
      FRawBytes(std::move(rawBytes)),
      FStructuredAppendParity(saParity),
      FStructuredAppendSequenceNumber(saSequence),
      FText(std::move(text)) {
  // Tests the fields because the parameters have been moved from by now; one of the two being
  // filled is enough.
  if (FRawBytes.empty() && FText.empty())
    throw TInvalidArgumentError("Text or rawbytes cannot be nil or empty");
}

}  // namespace quillon
