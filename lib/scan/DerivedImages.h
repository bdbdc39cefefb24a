#pragma once

#include <memory>

#include "core/BitMatrix.h"
#include "core/LuminanceSource.h"
#include "core/RunComponents.h"
#include "scan/ScanState.h"
#include "scan/TileActivity.h"

namespace quillon {

// Images derived from a scan's greyscale that several passes use, each made on first use and
// memoised in the scan state under its own key. Null where the image is too small for one.

// The hybrid black matrix the readers' own path scanned (TScanState::HybridBitmap).
const TBitMatrix* HybridMatrix(TScanState& state);

// The greyscale shrunk by factor 2 or 4 (see DownscaleLuminance); 4 is made from 2.
std::shared_ptr<TLuminanceSource> DownscaledLuminance(TScanState& state, int factor);
// The hybrid black matrix of that shrunk greyscale.
const TBitMatrix* DownscaledHybridMatrix(TScanState& state, int factor);

// The hybrid matrix with every bit flipped: light-on-dark symbols become dark on light.
const TBitMatrix* InvertedHybridMatrix(TScanState& state);

// The run components of the hybrid black matrix: the dark and light shapes the readers that
// search shapes share, labelled once.
const RunComponents* HybridComponents(TScanState& state);

// The tiles of the hybrid black matrix, classified (TTileActivity).
const TTileActivity* HybridActivity(TScanState& state);

// Adds a result found on an image whose pixels are scale x scale pixels of the scan's image,
// its points taken into the scan's own coordinates; as TScanState::Add.
bool AddScaled(TScanState& state, std::unique_ptr<TReadResult> result, int scale);
// Adds a result found on the part of the scan's image whose top-left pixel is (left, top).
bool AddMoved(TScanState& state, std::unique_ptr<TReadResult> result, int left, int top);

}  // namespace quillon
