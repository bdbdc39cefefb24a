#pragma once

#include <cstdint>
#include <vector>

#include "core/BitMatrix.h"

namespace quillon {

// What a tile of a binarized frame holds, told by its black-white transitions across and down.
enum class TTile : uint8_t {
  Empty,      // (almost) no transitions: one colour, or the inside of a large module
  Noise,      // transitions at nearly every pixel both ways: finer than any module a reader reads
  Structure,  // edges a symbol could be made of
};

// A rectangle of pixels.
struct TPixelRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const TPixelRect&) const = default;
};

// The tiles of a binarized frame, kTileSize pixels square (the last row and column may be
// smaller), classified once per scan so that the scan can tell where no symbol can be. Counted
// a word at a time: a frame costs a small part of its binarization.
class TTileActivity {
 public:
  static constexpr int kTileSize = 32;  // one word of a matrix row

  explicit TTileActivity(const TBitMatrix& matrix);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // REQUIRES: 0 <= column < columns(), 0 <= row < rows().
  TTile at(int column, int row) const { return tiles_[static_cast<size_t>(row) * columns_ + column]; }
  bool AnyStructure() const { return structureTiles_ > 0; }
  // The share of tiles holding structure, 0 to 1.
  double StructureShare() const;

  // The pixel rectangles around each 8-connected group of structure tiles, each grown by
  // margin tiles on every side and clipped to the frame; rectangles that overlap or touch are
  // merged.
  // Ordered by top, then left, so that the order depends on the frame alone.
  std::vector<TPixelRect> StructureRegions(int margin) const;

 private:
  int width_, height_, columns_, rows_;
  int structureTiles_ = 0;
  std::vector<TTile> tiles_;
};

}  // namespace quillon
