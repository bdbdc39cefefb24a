/*
 * Builds the four shared level objects once, on first use, and hands out references to them,
 * either by letter or through the 2-bit code found in format information.
 */
#include "qrcode/decoder/ErrorCorrectionLevel.h"

#include "core/Exceptions.h"

namespace quillon {

struct TErrorCorrectionLevel::TAll {
  // The arguments are ordinal, then code. The two orders differ: M has ordinal 1 but code 0, so
  // neither number can stand in for the other.
  TErrorCorrectionLevel L{0, 1, "L"};
  TErrorCorrectionLevel M{1, 0, "M"};
  TErrorCorrectionLevel Q{2, 3, "Q"};
  TErrorCorrectionLevel H{3, 2, "H"};
  // Indexed by the 2-bit format code.
  const TErrorCorrectionLevel* LevelsByBits[4] = {&M, &L, &H, &Q};
};

const TErrorCorrectionLevel::TAll& TErrorCorrectionLevel::all() {
  static const TAll levels;
  return levels;
}

const TErrorCorrectionLevel& TErrorCorrectionLevel::L() { return all().L; }
const TErrorCorrectionLevel& TErrorCorrectionLevel::M() { return all().M; }
const TErrorCorrectionLevel& TErrorCorrectionLevel::Q() { return all().Q; }
const TErrorCorrectionLevel& TErrorCorrectionLevel::H() { return all().H; }

const TErrorCorrectionLevel& TErrorCorrectionLevel::forBits(int bits) {
  if (bits < 0 || bits > 3) throw TInvalidArgumentError("");
  return *all().LevelsByBits[bits];
}

}  // namespace quillon
