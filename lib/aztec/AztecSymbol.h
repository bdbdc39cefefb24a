#pragma once

#include <cstdint>
#include <optional>

#include "common/reedsolomon/GenericGF.h"

namespace quillon {

// The shape of one Aztec symbol as its mode message gives it around the bullseye.
struct AztecModeMessage {
  bool compact = false;
  int layers = 0;         // 1 .. 4 compact, 1 .. 32 full; 0 for a rune
  int dataCodewords = 0;  // codewords of the message; the rest of the layers are check words
  bool readerInit = false;
  int rune = -1;          // 0 .. 255 for a rune (a compact symbol with no layers)
};

constexpr int kMaxCompactLayers = 4;
constexpr int kMaxFullLayers = 32;

// Modules on a side: 11 for a rune, 15 .. 27 compact, 19 .. 151 full (reference grid lines
// every 16 modules included).
int AztecSymbolSize(int layers, bool compact);
// Modules from the centre to the ring of the mode message: 5 compact, 7 full.
inline int AztecModeRingRadius(bool compact) { return compact ? 5 : 7; }
// Bits of a codeword: 6, 8, 10 or 12 by the number of layers.
int AztecCodewordBits(int layers);
// The field of those codewords.
const TGenericGF& AztecCodewordField(int layers);
// Bits the layers hold, codewords and the few bits before the first one alike.
int AztecLayerBits(int layers, bool compact);

// The mode message from its ring read clockwise from the top-left corner's mark, upright:
// 28 bits compact, 40 full, the first bit read in bit 27 or 39. Reed-Solomon over GF(16)
// corrects it; a compact ring that does not correct is tried as a rune, which must read
// without correction. Nothing when it cannot be corrected or describes no symbol (one
// without three check words at the least).
std::optional<AztecModeMessage> DecodeAztecModeMessage(uint64_t ring, bool compact);

}  // namespace quillon
