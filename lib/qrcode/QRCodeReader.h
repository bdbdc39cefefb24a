#pragma once

#include "core/Reader.h"

namespace quillon {

// Locates and decodes one QR Code symbol in the whole-image black matrix.
class TQRCodeReader : public IReader {
 public:
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override;
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override {}
};

}  // namespace quillon
