#include "aztec/AztecSymbol.h"

#include <vector>

#include "common/reedsolomon/ReedSolomonDecoder.h"

namespace quillon {

int AztecSymbolSize(int layers, bool compact) {
  if (compact) return 11 + 4 * layers;
  const int base = 14 + 4 * layers;
  return base + 1 + 2 * ((base / 2 - 1) / 15);
}

int AztecCodewordBits(int layers) {
  if (layers <= 2) return 6;
  if (layers <= 8) return 8;
  if (layers <= 22) return 10;
  return 12;
}

const TGenericGF& AztecCodewordField(int layers) {
  switch (AztecCodewordBits(layers)) {
    case 6: return TGenericGF::AztecData6();
    case 8: return TGenericGF::AztecData8();
    case 10: return TGenericGF::AztecData10();
    default: return TGenericGF::AztecData12();
  }
}

int AztecLayerBits(int layers, bool compact) { return ((compact ? 88 : 112) + 16 * layers) * layers; }

namespace {

constexpr int kMinCheckCodewords = 3;

// The ring's words corrected, or nothing; exact: only when no word needed correcting.
std::optional<std::vector<int>> CorrectedModeWords(uint64_t ring, bool compact, bool exact) {
  const int words = compact ? 7 : 10;
  const int dataWords = compact ? 2 : 4;
  std::vector<int> codewords(static_cast<size_t>(words));
  for (int i = 0; i < words; ++i)
    codewords[static_cast<size_t>(i)] = static_cast<int>((ring >> (4 * (words - 1 - i))) & 0xF);
  const std::vector<int> received = codewords;
  if (!TReedSolomonDecoder(TGenericGF::AztecParam()).decode(codewords, words - dataWords))
    return std::nullopt;
  if (exact && codewords != received) return std::nullopt;
  codewords.resize(static_cast<size_t>(dataWords));
  return codewords;
}

}  // namespace

std::optional<AztecModeMessage> DecodeAztecModeMessage(uint64_t ring, bool compact) {
  AztecModeMessage mode;
  mode.compact = compact;
  if (const auto words = CorrectedModeWords(ring, compact, false)) {
    int value = 0;
    for (int word : *words) value = (value << 4) | word;
    if (compact) {
      mode.layers = (value >> 6) + 1;
      mode.dataCodewords = (value & 0x3F) + 1;
    } else {
      mode.layers = (value >> 11) + 1;
      mode.dataCodewords = (value & 0x7FF) + 1;
    }
    // Reader initialisation is the top bit of the codeword count, which no symbol of
    // these layers could otherwise reach.
    const int countBits = compact ? 6 : 11;
    const int total = AztecLayerBits(mode.layers, compact) / AztecCodewordBits(mode.layers);
    if (mode.dataCodewords > total) {
      mode.readerInit = true;
      mode.dataCodewords -= 1 << (countBits - 1);
    }
    // Three check words at the least, as the encoders write: fewer would let chance pass.
    if (mode.dataCodewords < 1 || mode.dataCodewords > total - kMinCheckCodewords) return std::nullopt;
    return mode;
  }
  // A rune: the mode message of its value with every other bit inverted. Nothing else in
  // the symbol checks it, so it must read without correction.
  if (!compact) return std::nullopt;
  constexpr uint64_t kRuneMask = 0xAAAAAAA;
  const auto words = CorrectedModeWords(ring ^ kRuneMask, compact, true);
  if (!words) return std::nullopt;
  mode.layers = 0;
  mode.rune = ((*words)[0] << 4) | (*words)[1];
  return mode;
}

}  // namespace quillon
