#pragma once

#include <memory>
#include <string>

#include "core/ResultMetadataType.h"
#include "qrcode/decoder/QRCodeDecoderMetaData.h"

namespace quillon {

// The content of one decoded QR symbol, owned by whoever receives it.
class TDecoderResult {
 public:
  // Raises TInvalidArgumentError "Text or rawbytes cannot be nil or empty" when rawBytes and
  // text are both empty. Structured append numbers are -1 without a header.
  TDecoderResult(TByteArray rawBytes, std::string text, TByteSegments byteSegments,
                 std::string ecLevel, int saSequence = -1, int saParity = -1);

  // All data codewords of the symbol after correction, block after block.
  const TByteArray& RawBytes() const { return FRawBytes; }
  // The decoded text in UTF-8, exactly as encoded (line breaks included).
  const std::string& Text() const { return FText; }
  // The raw bytes of each byte-mode segment in stream order; empty when there were none.
  const TByteSegments& ByteSegments() const { return FByteSegments; }
  // "L", "M", "Q" or "H", or empty.
  const std::string& ECLevel() const { return FECLevel; }
  int Erasures() const { return FErasures; }
  int ErrorsCorrected() const { return FErrorsCorrected; }
  int StructuredAppendParity() const { return FStructuredAppendParity; }
  int StructuredAppendSequenceNumber() const { return FStructuredAppendSequenceNumber; }
  bool StructuredAppend() const {
    return FStructuredAppendParity >= 0 && FStructuredAppendSequenceNumber >= 0;
  }
  // Set when the symbol was read mirrored; null otherwise.
  const TQRCodeDecoderMetaData* Other() const { return FOther.get(); }
  void setOther(std::unique_ptr<TQRCodeDecoderMetaData> other) { FOther = std::move(other); }

 private:
  TByteSegments FByteSegments;
  std::string FECLevel;
  int FErasures = 0;
  int FErrorsCorrected = 0;
  std::unique_ptr<TQRCodeDecoderMetaData> FOther;
  TByteArray FRawBytes;
  int FStructuredAppendParity;
  int FStructuredAppendSequenceNumber;
  std::string FText;
};

}  // namespace quillon
