#pragma once

#include "core/Reader.h"
#include "qrcode/decoder/DecoderResult.h"

namespace quillon {

// Locates and decodes one QR Code symbol in the whole-image black matrix. Keeps no state
// between images; one call at a time.
class TQRCodeReader : public IReader {
 public:
  TQRCodeReader() = default;

  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override;
  // The symbol as a QR_CODE result with points bottom-left, top-left, top-right (then the
  // alignment pattern when one was found; the first and third exchanged when the symbol was
  // read mirrored), or null. A PURE_BARCODE hint raises TNotImplementedError
  // "not supported"; errors of malformed symbol data propagate.
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override {}

  // Copies the decoder's byte segments, level and structured-append numbers into result.
  static void putDecoderMetadata(TReadResult& result, const TDecoderResult& decoded);

 private:
  [[noreturn]] static void extractPureSymbol(const TBitMatrix& image);
};

}  // namespace quillon
