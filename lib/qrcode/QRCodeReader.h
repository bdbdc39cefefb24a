#pragma once

#include "core/Reader.h"
#include "qrcode/decoder/DecoderResult.h"
#include "qrcode/detector/Detector.h"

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

  // The result of a symbol the detector located, as Decode gives it: the grid decoded, else
  // the grid from the finder patterns alone when an alignment pattern placed it. Where neither
  // reads, the readings that tolerate more damage: the likeliest format informations when the
  // grid's own is unreadable, and the grid sampled again by a nine-point vote per module.
  // Null when nothing decodes; errors of malformed data from the first two readings propagate.
  static std::unique_ptr<TReadResult> decodeDetected(TDetector& detector,
                                                     std::unique_ptr<TDetectorResult> detected,
                                                     const THintDictionary* hints);

  // The result of a decoded symbol located by its finder centres, bottom-left, top-left,
  // top-right (then the bottom-right alignment centre, if any) as sampled: the points
  // corrected for a mirrored reading, metadata, identifier, version, level, structured append
  // and the symbol's corners.
  static std::unique_ptr<TReadResult> resultOf(const TDecoderResult& decoded,
                                               TResultPoints points);

 private:
  [[noreturn]] static void extractPureSymbol(const TBitMatrix& image);
};

}  // namespace quillon
