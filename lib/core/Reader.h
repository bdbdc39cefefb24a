#pragma once

#include <memory>

#include "core/BinaryBitmap.h"
#include "core/DecodeHintType.h"
#include "core/ReadResult.h"

namespace quillon {

// What every symbology reader offers. A reader returns a new result, owned by the caller, or
// null when it finds no symbol; errors are kept for malformed data and bad arguments.
// Readers are shared (std::shared_ptr) and serve one scan at a time.
class IReader {
 public:
  virtual ~IReader() = default;

  virtual std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) = 0;
  // hints may be null; the reader only reads it and keeps no reference after the call.
  virtual std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image,
                                              const THintDictionary* hints) = 0;
  // Clears whatever state the reader keeps between images.
  virtual void Reset() = 0;
};

using IReaderPtr = std::shared_ptr<IReader>;

}  // namespace quillon
