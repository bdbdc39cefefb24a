#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/BitMatrix.h"
#include "core/ResultMetadataType.h"

namespace quillon {

// What one MaxiCode symbol holds.
struct MaxiCodeContent {
  int mode = 0;          // 2 .. 6
  std::string text;      // UTF-8; modes 2 and 3: the carrier's fields put into the message
  TByteArray bytes;      // the same as encoded, ECI designators left out
  std::string postalCode, country, serviceClass;  // modes 2 and 3
  bool eci = false;
  int saIndex = 0;       // structured append: position (1-based) of count; 0 without
  int saCount = 0;
  TByteArray codewords;  // the corrected data codewords, primary then secondary
};

// The codewords of a symbol from its module grid (30 columns, 33 rows, as kMaxiCodeRows and
// kMaxiCodeColumns lay them out; set = dark), 144 values of six bits.
std::vector<int> MaxiCodeCodewords(const TBitMatrix& grid);

// The symbol the codewords spell: the primary message corrected (Reed-Solomon over GF(64),
// 10 check words), the secondary's two interleaved halves by the mode's level (20 or 28
// check words each), then the code sets A to E with their shifts and latches, numeric runs,
// ECI and structured append. Modes 2 and 3 are structured carrier messages: postal code,
// country and class of service, then the secondary message; the fields follow a leading
// "[)>" RS "01" GS yy header of the secondary, which is kept. Nothing when a block does not
// correct, the mode is not 2 to 6, or the data does not read.
std::optional<MaxiCodeContent> DecodeMaxiCode(std::vector<int> codewords);

}  // namespace quillon
