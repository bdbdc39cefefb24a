#include "scan/TileActivity.h"

#include <algorithm>

#include "core/Helpers.h"

namespace quillon {
namespace {

// Fewer transitions than this in a tile (of up to 2 x 32 x 32 pixel pairs) are specks: one
// module edge crossing the tile alone makes more than 30.
constexpr int kEmptyTransitions = 8;
// Binarized pixel noise changes colour at about half of all neighbouring pixel pairs, both
// across and down; the data of a symbol with modules of 1.5 pixels (finer than any reader
// resolves) at a third of them, and coarser modules at fewer.
constexpr double kNoiseShare = 0.4;

struct TTileRect {
  int left, top, right, bottom;  // tile indices, inclusive
};

}  // namespace

TTileActivity::TTileActivity(const TBitMatrix& matrix)
    : width_(matrix.width()),
      height_(matrix.height()),
      columns_((width_ + kTileSize - 1) / kTileSize),
      rows_((height_ + kTileSize - 1) / kTileSize),
      tiles_(static_cast<size_t>(columns_) * rows_, TTile::Empty) {
  std::vector<int> across(columns_), down(columns_);
  // Only pairs inside a tile count, so that a tile is judged by its own pixels: the pair of a
  // word's last bit and the next word's first is left out, as are pairs past the right edge.
  const int lastBits = width_ - (columns_ - 1) * kTileSize;
  const uint32_t lastAcross = lastBits == kTileSize ? 0x7FFFFFFFu : (1u << (lastBits - 1)) - 1;
  for (int tileRow = 0; tileRow < rows_; ++tileRow) {
    std::fill(across.begin(), across.end(), 0);
    std::fill(down.begin(), down.end(), 0);
    const int top = tileRow * kTileSize;
    const int bottom = std::min(top + kTileSize, height_);
    for (int y = top; y < bottom; ++y) {
      const uint32_t* row = matrix.rowWords(y);
      const uint32_t* next = y + 1 < bottom ? matrix.rowWords(y + 1) : nullptr;
      for (int c = 0; c < columns_; ++c) {
        const uint32_t inside = c + 1 == columns_ ? lastAcross : 0x7FFFFFFFu;
        across[c] += bitCount((row[c] ^ (row[c] >> 1)) & inside);
        if (next != nullptr) down[c] += bitCount(row[c] ^ next[c]);
      }
    }
    for (int c = 0; c < columns_; ++c) {
      const int pixels = (std::min((c + 1) * kTileSize, width_) - c * kTileSize) * (bottom - top);
      TTile& tile = tiles_[static_cast<size_t>(tileRow) * columns_ + c];
      if (across[c] + down[c] < kEmptyTransitions) {
        tile = TTile::Empty;
      } else if (across[c] >= kNoiseShare * pixels && down[c] >= kNoiseShare * pixels) {
        tile = TTile::Noise;
      } else {
        tile = TTile::Structure;
        ++structureTiles_;
      }
    }
  }
}

double TTileActivity::StructureShare() const {
  return tiles_.empty() ? 0.0 : static_cast<double>(structureTiles_) / tiles_.size();
}

std::vector<TPixelRect> TTileActivity::StructureRegions(int margin) const {
  // The structure tiles grown by margin, then, until nothing changes, each 8-connected group
  // of the mask replaced by its bounding rectangle: rectangles that overlap or touch become
  // one group in the next round. Each round is linear in the tiles.
  std::vector<uint8_t> mask(tiles_.size(), 0);
  const auto fill = [&](const TTileRect& r) {
    for (int row = r.top; row <= r.bottom; ++row)
      std::fill_n(mask.begin() + static_cast<std::ptrdiff_t>(row) * columns_ + r.left,
                  r.right - r.left + 1, uint8_t{1});
  };
  for (int row = 0; row < rows_; ++row)
    for (int c = 0; c < columns_; ++c)
      if (at(c, row) == TTile::Structure)
        fill({std::max(c - margin, 0), std::max(row - margin, 0),
              std::min(c + margin, columns_ - 1), std::min(row + margin, rows_ - 1)});

  std::vector<TTileRect> rects;
  std::vector<uint8_t> seen;
  std::vector<int> stack;
  for (;;) {
    rects.clear();
    seen.assign(mask.size(), 0);
    for (size_t start = 0; start < mask.size(); ++start) {
      if (seen[start] || !mask[start]) continue;
      const int c0 = static_cast<int>(start % columns_), r0 = static_cast<int>(start / columns_);
      TTileRect rect{c0, r0, c0, r0};
      seen[start] = 1;
      stack.assign(1, static_cast<int>(start));
      while (!stack.empty()) {
        const int index = stack.back();
        stack.pop_back();
        const int c = index % columns_, r = index / columns_;
        rect = {std::min(rect.left, c), std::min(rect.top, r), std::max(rect.right, c),
                std::max(rect.bottom, r)};
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) {
            const int nc = c + dc, nr = r + dr;
            if (nc < 0 || nr < 0 || nc >= columns_ || nr >= rows_) continue;
            const size_t n = static_cast<size_t>(nr) * columns_ + nc;
            if (seen[n] || !mask[n]) continue;
            seen[n] = 1;
            stack.push_back(static_cast<int>(n));
          }
      }
      rects.push_back(rect);
    }
    size_t filled = 0;
    for (const TTileRect& r : rects)
      filled += static_cast<size_t>(r.right - r.left + 1) * (r.bottom - r.top + 1);
    if (filled == static_cast<size_t>(std::count(mask.begin(), mask.end(), uint8_t{1}))) break;
    for (const TTileRect& r : rects) fill(r);
  }

  std::vector<TPixelRect> regions;
  for (const TTileRect& r : rects) {
    const int left = r.left * kTileSize, top = r.top * kTileSize;
    regions.push_back({left, top, std::min((r.right + 1) * kTileSize, width_) - left,
                       std::min((r.bottom + 1) * kTileSize, height_) - top});
  }
  return regions;
}

}  // namespace quillon
