#pragma once

#include <memory>

#include "core/LuminanceSource.h"

namespace quillon {

// Photos taken in dim light hold their symbols in the lowest greys, where a black and a white
// module differ by less than the hybrid binarizer's least contrast; these lift them.

// The median grey of a sample of the source's pixels (every fourth of every fourth row).
int MedianLuminance(const TLuminanceSource& source);

// The source through a square-root tone curve: a grey g becomes 255 * sqrt(g / 255), which
// spreads the darkest tenth over a third of the range and leaves white white. Null for an
// empty source.
std::shared_ptr<TLuminanceSource> LiftDarkTones(const TLuminanceSource& source);

}  // namespace quillon
