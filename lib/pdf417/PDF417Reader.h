#pragma once

#include "core/Reader.h"

namespace quillon {

// Reads PDF417 symbols (full and compact) anywhere in the image at any angle. The result's
// PDF417_EXTRA_METADATA holds the Macro PDF417 fields as text ("segment=0;count=3;file=123456")
// when the symbol has a control block. Keeps no state between images.
class TPDF417Reader : public IReader {
 public:
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override;
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override {}
};

}  // namespace quillon
