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
  // The AIM identifier's modifier: 1 plain, 2 with ECI, 3/4 FNC1 in the first position
  // (GS1; without/with ECI), 5/6 FNC1 in the second.
  int SymbologyModifier() const {
    return FFNC1First ? (FECI ? 4 : 3) : FFNC1Second ? (FECI ? 6 : 5) : FECI ? 2 : 1;
  }
  bool FNC1First() const { return FFNC1First; }
  // The symbol's version, 1 to 40; 0 when unknown.
  int VersionNumber() const { return FVersionNumber; }
  void setVersionNumber(int number) { FVersionNumber = number; }
  bool HasECI() const { return FECI; }
  void setDataFlags(bool fnc1First, bool fnc1Second, bool eci) {
    FFNC1First = fnc1First;
    FFNC1Second = fnc1Second;
    FECI = eci;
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
  int FVersionNumber = 0;
  bool FFNC1First = false;
  bool FFNC1Second = false;
  bool FECI = false;
};

}  // namespace quillon
