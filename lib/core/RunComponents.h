#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/BitMatrix.h"

namespace quillon {

// The connected components of a black matrix, labelled run by run: black pixels join their
// eight neighbours and white pixels their four, so that each component off the border lies
// inside exactly one component of the other colour, its parent. Built once per image; the
// cost grows with the number of runs, not of pixels. An image whose runs average under 3
// pixels (texture at the pixel scale, too fine for patterns of several modules) gets no
// components, which bounds that cost at a third of the pixels.
class RunComponents {
 public:
  // Pixels [x0, x1) of one row, all of one colour, and the component they belong to.
  struct Run {
    int x0;
    int x1;
    int label;
  };

  // Areas fit 32 bits: images of more than 2^31 pixels are refused long before this.
  struct Component {
    int32_t area = 0;         // pixels of the component itself
    int32_t filledArea = 0;   // pixels of the component and of everything inside it
    double filledSumX = 0;    // sums of pixel centres over the filled area
    double filledSumY = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;  // bounding box, inclusive
    int parent = -1;          // enclosing component; -1 when it touches the border
    bool black = false;
    bool border = false;      // some pixel lies on the image border
  };

  explicit RunComponents(const TBitMatrix& image);

  // False for an image refused as pixel-sized texture: it has no runs and no components.
  bool labelled() const { return !runs_.empty(); }
  // For each component, the lowest label of the white components joined with it when white
  // pixels too join their eight neighbours (white components that meet at a corner), as the
  // black components of the inverted image are; a black component's own label.
  std::vector<int> whiteCornerGroups() const;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<Component>& components() const { return components_; }
  // The runs of row y from left to right; together they cover the row.
  // REQUIRES: 0 <= y < height().
  std::span<const Run> row(int y) const {
    return {runs_.data() + rowStart_[y], runs_.data() + rowStart_[y + 1]};
  }

 private:
  int width_;
  int height_;
  std::vector<Run> runs_;
  std::vector<int> rowStart_;  // height_ + 1 offsets into runs_
  std::vector<Component> components_;
};

}  // namespace quillon
