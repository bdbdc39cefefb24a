#pragma once

#include <cstdint>

namespace quillon {

// Sets the bits of one image row whose pixel is at most its own threshold, 32 pixels a word
// (see TBitMatrix::rowWords); the binarizers' inner loop.
void ThresholdRow(const uint8_t* pixels, const uint8_t* thresholds, int width, uint32_t* words);

}  // namespace quillon
