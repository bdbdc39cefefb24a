#pragma once

#include "core/Reader.h"

namespace quillon {

// The combined linear reader: offers each row to every linear reader the hints ask for.
class TMultiFormatOneDReader : public IReader {
 public:
  explicit TMultiFormatOneDReader(const THintDictionary* hints);

  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override;
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override {}
};

}  // namespace quillon
