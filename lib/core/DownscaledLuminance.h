#pragma once

#include <memory>

#include "core/LuminanceSource.h"

namespace quillon {

// The source shrunk by a whole factor, each pixel the rounded mean of a factor x factor block
// (a last partial row or column of blocks is dropped): large modules become camera-sized and
// pixel noise and moire average out. Null when factor < 1 or nothing is left.
std::shared_ptr<TLuminanceSource> DownscaleLuminance(const TLuminanceSource& source, int factor);

}  // namespace quillon
