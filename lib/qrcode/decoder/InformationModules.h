#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "qrcode/decoder/Version.h"

namespace quillon {

// Where a QR symbol carries its format and version information, for every reader of either:
// the bit matrix parser on a sampled grid, and the detectors checking a map or a dimension
// before they sample one. A module is read through dark(x, y) (x the column, y the row),
// which returns nothing when it cannot read that module; a caller reading a mirrored symbol
// swaps x and y in it.
struct TModulePosition {
  int x;
  int y;
};

// The code word of a BCH code as the format and version information use it: the data bits
// followed by the remainder of data * x^checkBits divided by generator (checkBits + 1 bits).
// REQUIRES: the code word fits 31 bits.
constexpr int BchCodeword(int data, int checkBits, int generator) {
  unsigned remainder = static_cast<unsigned>(data) << checkBits;
  for (int bit = 30; bit >= checkBits; --bit)
    if (remainder & (1u << bit)) remainder ^= static_cast<unsigned>(generator) << (bit - checkBits);
  return (data << checkBits) | static_cast<int>(remainder);
}

// The 15 modules of a copy of the format information, most significant bit first: copy 0
// around the top-left finder pattern (skipping the timing patterns in row and column 6), copy
// 1 split between the bottom-left and top-right ones. REQUIRES: dimension >= 21.
std::array<TModulePosition, 15> FormatInformationModules(int copy, int dimension);
// The 18 modules of a copy of the version information, most significant bit first: copy 0
// the 6 x 3 block left of the top-right finder pattern, copy 1 its transpose above the
// bottom-left one, so a mirrored symbol shows the same two readings the other way round.
// REQUIRES: dimension >= 45.
std::array<TModulePosition, 18> VersionInformationModules(int copy, int dimension);

// The bits of the modules, most significant first; nothing when one cannot be read.
template <size_t N, typename Dark>
std::optional<int> ReadModuleBits(const std::array<TModulePosition, N>& modules, Dark&& dark) {
  int bits = 0;
  for (const TModulePosition& m : modules) {
    const std::optional<bool> isDark = dark(m.x, m.y);
    if (!isDark) return std::nullopt;
    bits = (bits << 1) | (*isDark ? 1 : 0);
  }
  return bits;
}

// The two 15-bit format readings, copy 0 first, as they stand (still masked); nothing when a
// module cannot be read.
template <typename Dark>
std::optional<std::pair<int, int>> ReadFormatBits(int dimension, Dark&& dark) {
  const std::optional<int> first = ReadModuleBits(FormatInformationModules(0, dimension), dark);
  if (!first) return std::nullopt;
  const std::optional<int> second = ReadModuleBits(FormatInformationModules(1, dimension), dark);
  if (!second) return std::nullopt;
  return std::make_pair(*first, *second);
}

// The version that the version information of a symbol `dimension` modules wide names: the
// one of that dimension when either copy reads as it, else the first copy's version that
// lies within maxCorrection modules of the dimension (0: none but the dimension's own);
// null when neither copy decodes to such a version, or the dimension is below 45 (version
// 7, the first to carry version information).
template <typename Dark>
const TVersion* ReadVersionInformation(int dimension, int maxCorrection, Dark&& dark) {
  constexpr int kFirstDimension = 45;
  if (dimension < kFirstDimension) return nullptr;
  const TVersion* found = nullptr;
  for (int copy = 0; copy < 2; ++copy) {
    const std::optional<int> bits =
        ReadModuleBits(VersionInformationModules(copy, dimension), dark);
    if (!bits) continue;
    const TVersion* version = TVersion::decodeVersionInformation(*bits);
    if (version == nullptr) continue;
    const int difference = version->DimensionForVersion() - dimension;
    if (difference == 0) return version;
    if (found == nullptr && difference <= maxCorrection && -difference <= maxCorrection)
      found = version;
  }
  return found;
}

}  // namespace quillon
