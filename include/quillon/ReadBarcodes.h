#pragma once

#include <optional>
#include <vector>

#include "quillon/Barcode.h"
#include "quillon/Error.h"
#include "quillon/Export.h"
#include "quillon/ImageView.h"
#include "quillon/ReaderOptions.h"

namespace quillon {

// Every symbol in image (the first only, when options.allSymbols() is off), each once;
// empty when there is none. Malformed symbols are symbols not found: only a caller's mistake
// raises (quillon::Error). Each call has its own state, so calls may run on several threads
// at once.
QUILLON_EXPORT std::vector<Barcode> ReadBarcodes(const ImageView& image,
                                                 const ReaderOptions& options = {});

// The first symbol found, or nothing; cheaper than ReadBarcodes, which looks further.
QUILLON_EXPORT std::optional<Barcode> ReadBarcode(const ImageView& image,
                                                  const ReaderOptions& options = {});

}  // namespace quillon
