#include "aztec/AztecDecoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "common/reedsolomon/ReedSolomonDecoder.h"

namespace quillon {

void AztecOrientation::apply(int& x, int& y) const {
  if (mirrored) x = -x;
  for (int i = 0; i < quarterTurns; ++i) {
    const int t = x;
    x = -y;
    y = t;
  }
}

namespace {

// The ring of radius r read clockwise from the top-left corner: 8 r modules, each side
// from its first corner.
std::vector<bool> RingOf(const AztecModules& modules, int r) {
  std::vector<bool> ring;
  ring.reserve(static_cast<size_t>(8 * r));
  for (int i = -r; i < r; ++i) ring.push_back(modules(i, -r));
  for (int i = -r; i < r; ++i) ring.push_back(modules(r, i));
  for (int i = r; i > -r; --i) ring.push_back(modules(i, r));
  for (int i = r; i > -r; --i) ring.push_back(modules(-r, i));
  return ring;
}

// Modules that differ from the orientation marks: at each corner the module before it
// clockwise, the corner, and the one after, dark as 111, 011, 100, 000 from the top-left.
int MarkErrors(const std::vector<bool>& ring, int r) {
  static constexpr std::array<std::array<bool, 3>, 4> kMarks = {
      {{true, true, true}, {false, true, true}, {true, false, false}, {false, false, false}}};
  const int n = 8 * r;
  int errors = 0;
  for (int corner = 0; corner < 4; ++corner)
    for (int k = 0; k < 3; ++k) {
      const int index = (corner * 2 * r + k - 1 + n) % n;
      errors += ring[static_cast<size_t>(index)] != kMarks[static_cast<size_t>(corner)][static_cast<size_t>(k)];
    }
  return errors;
}

uint64_t ModeBits(const std::vector<bool>& ring, int r, bool compact) {
  uint64_t bits = 0;
  for (int side = 0; side < 4; ++side)
    for (int i = 2; i <= 2 * r - 2; ++i) {
      if (!compact && i == r) continue;  // the reference grid's central line
      bits = (bits << 1) | (ring[static_cast<size_t>(side * 2 * r + i)] ? 1 : 0);
    }
  return bits;
}

// The base-matrix coordinate's offset from the centre in a full symbol, whose reference grid
// lines every 16 modules from the centre are not in the base matrix.
int GridOffset(int base, int baseSize, bool compact) {
  const int centre = baseSize / 2;
  if (compact) return base - centre;
  if (base < centre) {
    const int i = centre - 1 - base;
    return -(i + i / 15 + 1);
  }
  const int i = base - centre;
  return i + i / 15 + 1;
}

// The layers' bits from the outermost layer in, each layer as two-module dominoes along its
// four sides counter-clockwise from the top-left.
std::vector<bool> LayerBits(const AztecModules& modules, const AztecModeMessage& mode) {
  const int layers = mode.layers;
  const int baseSize = (mode.compact ? 11 : 14) + 4 * layers;
  std::vector<int> offset(static_cast<size_t>(baseSize));
  for (int i = 0; i < baseSize; ++i) offset[static_cast<size_t>(i)] = GridOffset(i, baseSize, mode.compact);
  auto at = [&](int x, int y) {
    return modules(offset[static_cast<size_t>(x)], offset[static_cast<size_t>(y)]);
  };
  std::vector<bool> bits(static_cast<size_t>(AztecLayerBits(layers, mode.compact)));
  size_t rowOffset = 0;
  for (int i = 0; i < layers; ++i) {
    const int rowSize = (layers - i) * 4 + (mode.compact ? 9 : 12);
    const int low = i * 2;
    const int high = baseSize - 1 - low;
    for (int j = 0; j < rowSize; ++j) {
      const size_t column = rowOffset + static_cast<size_t>(j) * 2;
      const size_t side = static_cast<size_t>(rowSize) * 2;
      for (int k = 0; k < 2; ++k) {
        bits[column + static_cast<size_t>(k)] = at(low + k, low + j);
        bits[column + side + static_cast<size_t>(k)] = at(low + j, high - k);
        bits[column + 2 * side + static_cast<size_t>(k)] = at(high - k, high - j);
        bits[column + 3 * side + static_cast<size_t>(k)] = at(high - j, low + k);
      }
    }
    rowOffset += static_cast<size_t>(rowSize) * 8;
  }
  return bits;
}

bool CompactBullseye(const TBitMatrix& grid, int centre) {
  // Full symbols have a light ring at radius 5 and a dark one at 6 around the compact rings.
  if (grid.width() < AztecSymbolSize(1, false)) return true;
  int light5 = 0, dark6 = 0;
  for (int i = -5; i <= 5; ++i) {
    light5 += !grid.GetBit(centre + i, centre - 5) + !grid.GetBit(centre + i, centre + 5);
    dark6 += grid.GetBit(centre + i, centre - 6) + grid.GetBit(centre + i, centre + 6);
  }
  return light5 + dark6 < 30;
}

}  // namespace

namespace {

// Modules of the bullseye (the centre and the rings within the mode message's) that differ
// from its pattern: dark at even distances from the centre.
int BullseyeErrors(const AztecModules& grid, bool compact) {
  const int reach = AztecModeRingRadius(compact) - 1;
  int errors = 0;
  for (int y = -reach; y <= reach; ++y)
    for (int x = -reach; x <= reach; ++x) errors += grid(x, y) != (std::max(std::abs(x), std::abs(y)) % 2 == 0);
  return errors;
}

}  // namespace

std::optional<double> AztecGridErrorShare(const AztecModules& modules, const AztecModeMessage& mode) {
  if (mode.compact) return std::nullopt;
  const int half = AztecSymbolSize(mode.layers, false) / 2;
  const int core = AztecModeRingRadius(false);
  int errors = 0, count = 0;
  // Lines every 16 modules from the centre, dark at even offsets along them; each crossing
  // counted once, on its row.
  for (int line = -(half / 16) * 16; line <= half; line += 16)
    for (int v = -half; v <= half; ++v) {
      if (std::max(std::abs(line), std::abs(v)) <= core) continue;
      const bool dark = v % 2 == 0;
      errors += modules(v, line) != dark;
      ++count;
      if (v % 16 != 0) {
        errors += modules(line, v) != dark;
        ++count;
      }
    }
  if (count < kMinGridModules) return std::nullopt;
  return static_cast<double>(errors) / count;
}

std::optional<AztecRing> ReadAztecRing(const AztecModules& grid, bool compact) {
  const int r = AztecModeRingRadius(compact);
  // A rune has nothing but its bullseye and mode message to tell it from chance: its mode
  // message reads without correction (one ring in some million does by chance), within a
  // bullseye off in one module at most.
  const int bullseyeErrors = BullseyeErrors(grid, compact);
  if (bullseyeErrors > 3) return std::nullopt;
  std::optional<AztecRing> best;
  int bestErrors = 3;
  for (int mirrored = 0; mirrored < 2; ++mirrored)
    for (int turns = 0; turns < 4; ++turns) {
      const AztecOrientation orientation{turns, mirrored == 1};
      const std::vector<bool> ring = RingOf(
          [&](int x, int y) {
            orientation.apply(x, y);
            return grid(x, y);
          },
          r);
      const int errors = MarkErrors(ring, r);
      if (errors >= bestErrors) continue;
      const auto mode = DecodeAztecModeMessage(ModeBits(ring, r, compact), compact);
      if (!mode || (mode->rune >= 0 && bullseyeErrors > 1)) continue;
      best = AztecRing{*mode, orientation};
      bestErrors = errors;
    }
  return best;
}

std::optional<AztecSymbolContent> DecodeAztecModules(const AztecModules& modules, const AztecModeMessage& mode,
                                                     AztecFailedReadings* failed) {
  AztecSymbolContent content;
  content.mode = mode;
  if (mode.rune >= 0) {
    content.message.text = std::to_string(mode.rune);
    content.message.bytes.assign(content.message.text.begin(), content.message.text.end());
    return content;
  }
  const std::vector<bool> raw = LayerBits(modules, mode);
  const int size = AztecCodewordBits(mode.layers);
  const int total = static_cast<int>(raw.size()) / size;
  if (mode.dataCodewords >= total) return std::nullopt;
  const size_t skip = raw.size() % static_cast<size_t>(size);
  std::vector<int> codewords(static_cast<size_t>(total));
  for (int i = 0; i < total; ++i) {
    int value = 0;
    for (int b = 0; b < size; ++b)
      value = (value << 1) | (raw[skip + static_cast<size_t>(i * size + b)] ? 1 : 0);
    codewords[static_cast<size_t>(i)] = value;
  }
  const int check = total - mode.dataCodewords;
  // The correction of a large symbol costs more than all else in reading it.
  if (const auto gridErrors = AztecGridErrorShare(modules, mode); gridErrors && 2 * *gridErrors * total > check)
    return std::nullopt;
  if (failed != nullptr && std::find(failed->begin(), failed->end(), codewords) != failed->end()) return std::nullopt;
  if (!TReedSolomonDecoder(AztecCodewordField(mode.layers)).decode(codewords, check)) {
    if (failed != nullptr) failed->push_back(std::move(codewords));
    return std::nullopt;
  }
  content.checkCodewords = check;
  content.totalCodewords = total;

  // Unstuffing: a codeword whose first size - 1 bits are alike carries only those.
  const int all = (1 << size) - 1;
  std::vector<bool> bits;
  bits.reserve(static_cast<size_t>(mode.dataCodewords * size));
  std::vector<bool> rawBits;
  for (int i = 0; i < mode.dataCodewords; ++i) {
    const int value = codewords[static_cast<size_t>(i)];
    if (value == 0 || value == all) return std::nullopt;
    const int keep = value == 1 || value == all - 1 ? size - 1 : size;
    for (int b = size - 1; b >= size - keep; --b) bits.push_back(((value >> b) & 1) != 0);
    for (int b = size - 1; b >= 0; --b) rawBits.push_back(((value >> b) & 1) != 0);
  }
  content.rawBytes.assign((rawBits.size() + 7) / 8, 0);
  for (size_t i = 0; i < rawBits.size(); ++i)
    if (rawBits[i]) content.rawBytes[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  auto message = DecodeAztecBits(bits);
  if (!message) return std::nullopt;
  content.message = std::move(*message);
  return content;
}

std::optional<AztecSymbolContent> DecodeAztecGrid(const TBitMatrix& grid) {
  const int size = grid.width();
  if (size != grid.height() || size < AztecSymbolSize(0, true) || size % 2 == 0) return std::nullopt;
  const int centre = size / 2;
  const bool compact = CompactBullseye(grid, centre);
  const AztecModules cells = [&](int x, int y) {
    x += centre;
    y += centre;
    return x >= 0 && y >= 0 && x < size && y < size && grid.GetBit(x, y);
  };
  const auto ring = ReadAztecRing(cells, compact);
  if (!ring) return std::nullopt;
  if (AztecSymbolSize(ring->mode.layers, compact) != size) return std::nullopt;
  const AztecOrientation orientation = ring->orientation;
  return DecodeAztecModules(
      [&](int x, int y) {
        orientation.apply(x, y);
        return cells(x, y);
      },
      ring->mode);
}

}  // namespace quillon
