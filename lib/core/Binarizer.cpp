/*
 * Rejects a null source at construction, so the accessors can dereference it unchecked.
 */
#include "core/Binarizer.h"

#include "core/Exceptions.h"

namespace quillon {

TBinarizer::TBinarizer(std::shared_ptr<const TLuminanceSource> source) : FSource(std::move(source)) {
  if (!FSource) throw TInvalidArgumentError("Source must be non-null.");
}

}  // namespace quillon
