#pragma once

#include <cstdint>

namespace quillon::pdf417 {

// The 17-module bar-space pattern of each codeword value in clusters 0, 3 and 6 (indexed
// 0, 1, 2), first module in the most significant of the 17 bits, a set bit a bar.
extern const uint32_t kCodewordPatterns[3][929];

// MicroPDF417 row address patterns, 10 modules, in the order consecutive rows use them; the
// left and right columns draw from one set, the centre column of 3- and 4-column symbols from
// the other. Numbered from the first row of the smallest 1-column (side) and 3-column (centre)
// symbols.
extern const uint16_t kSideRowAddressPatterns[52];
extern const uint16_t kCentreRowAddressPatterns[52];

// One MicroPDF417 size: row address numbers of its first row (centre -1 without a centre
// column) and the cluster (0, 1, 2) of its first row; each further row adds one to all.
struct TMicroSize {
  int columns;
  int rows;
  int ecCodewords;
  int leftAddress;
  int centreAddress;
  int rightAddress;
  int firstCluster;
};
extern const TMicroSize kMicroSizes[34];

}  // namespace quillon::pdf417
