#include "core/RunComponents.h"

#include <algorithm>
#include <bit>

#include "core/Helpers.h"

namespace quillon {
namespace {

int findRoot(std::vector<int>& parent, int i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// The root is always the lower index: the run that comes first in raster order.
void unite(std::vector<int>& parent, int a, int b) {
  a = findRoot(parent, a);
  b = findRoot(parent, b);
  if (a < b) parent[b] = a;
  else if (b < a) parent[a] = b;
}

// Runs shorter than this on average make an image of pixel-sized texture, where no pattern
// of several modules can be told apart.
constexpr size_t kMinMeanRun = 3;

// Calls change(x) for each x of row y where the pixel differs from the one to its left. Bits
// past the width are 0 in the matrix, so only a last pixel that is black makes a change
// there, which the mask drops.
template <typename Change>
void forEachChange(const TBitMatrix& image, int y, const Change& change) {
  const uint32_t* words = image.rowWords(y);
  const int last = image.rowSize() - 1;
  const int tail = image.width() - 32 * last;  // pixels in the last word, 1 .. 32
  const uint32_t lastMask = tail == 32 ? ~0u : (1u << tail) - 1u;
  uint32_t previous = words[0] & 1u;
  for (int k = 0; k <= last; ++k) {
    const uint32_t v = words[k];
    uint32_t changes = v ^ ((v << 1) | previous);
    previous = v >> 31;
    if (k == last) changes &= lastMask;
    for (; changes != 0; changes &= changes - 1) change(32 * k + std::countr_zero(changes));
  }
}

// The changes of every kSampledRowStep-th row, counted.
constexpr int kSampledRowStep = 7;
size_t sampledChanges(const TBitMatrix& image) {
  size_t count = 0;
  for (int y = 0; y < image.height(); y += kSampledRowStep) {
    const uint32_t* words = image.rowWords(y);
    uint32_t previous = words[0] & 1u;
    for (int k = 0; k < image.rowSize(); ++k) {
      count += static_cast<size_t>(bitCount(words[k] ^ ((words[k] << 1) | previous)));
      previous = words[k] >> 31;
    }
  }
  return count;
}

}  // namespace

RunComponents::RunComponents(const TBitMatrix& image)
    : width_(image.width()), height_(image.height()) {
  rowStart_.reserve(static_cast<size_t>(height_) + 1);
  // Past a third of the pixels in runs the image is pixel-sized texture: no components. Every
  // seventh row (an odd step, not to fall in step with a tiling) tells most such images at
  // a seventh of the cost.
  const size_t pixels = static_cast<size_t>(width_) * height_;
  const size_t maxRuns = pixels / kMinMeanRun;
  const size_t sampledRows = static_cast<size_t>((height_ + kSampledRowStep - 1) / kSampledRowStep);
  const size_t sampled = sampledChanges(image);
  if (sampled * kMinMeanRun > sampledRows * width_) {
    rowStart_.assign(static_cast<size_t>(height_) + 1, 0);
    return;
  }
  // The sample's changes scaled to every row, with room to spare, so that the runs are
  // rarely moved.
  runs_.reserve(sampled * kSampledRowStep * 5 / 4 + static_cast<size_t>(height_) * 2);
  std::vector<uint8_t> firstBlack(height_);
  for (int y = 0; y < height_; ++y) {
    rowStart_.push_back(static_cast<int>(runs_.size()));
    firstBlack[y] = image.rowWords(y)[0] & 1u;
    int start = 0;
    forEachChange(image, y, [&](int x) {
      runs_.push_back({start, x, 0});
      start = x;
    });
    runs_.push_back({start, width_, 0});
    if (runs_.size() > maxRuns) {
      runs_ = {};
      rowStart_.assign(static_cast<size_t>(height_) + 1, 0);
      return;
    }
  }
  rowStart_.push_back(static_cast<int>(runs_.size()));

  std::vector<int> parent(runs_.size());
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
  for (int y = 1; y < height_; ++y) {
    const int above0 = rowStart_[y - 1], above1 = rowStart_[y];
    const int here1 = rowStart_[y + 1];
    int j = above0;
    for (int i = above1; i < here1; ++i) {
      const Run& b = runs_[i];
      const bool black = ((i - above1) & 1) != firstBlack[y];
      while (j < above1 && runs_[j].x1 < b.x0) ++j;
      // Runs above alternate in colour: only every other one can join this one.
      const bool firstAboveBlack = ((j - above0) & 1) != firstBlack[y - 1];
      for (int k = j + (firstAboveBlack != black); k < above1 && runs_[k].x0 <= b.x1; k += 2) {
        const Run& a = runs_[k];
        // Black runs touching at a corner join; white ones need a shared edge.
        if (black || (a.x0 < b.x1 && b.x0 < a.x1)) unite(parent, i, k);
      }
    }
  }

  // Most components are a run or two: a quarter of the runs is a first guess of their number.
  components_.reserve(runs_.size() / 4);
  // Labels in raster order of first runs, so a parent's label is below its children's.
  for (int y = 0; y < height_; ++y) {
    for (int i = rowStart_[y]; i < rowStart_[y + 1]; ++i) {
      Run& run = runs_[i];
      const int root = findRoot(parent, i);
      if (root == i) {
        run.label = static_cast<int>(components_.size());
        Component c;
        c.black = ((i - rowStart_[y]) & 1) != firstBlack[y];
        c.minX = run.x0;
        c.minY = y;
        c.maxX = run.x1 - 1;
        c.maxY = y;
        // The pixel left of a component's first pixel belongs to its parent.
        if (run.x0 > 0) c.parent = runs_[i - 1].label;
        components_.push_back(c);
      } else {
        run.label = runs_[root].label;
      }
      Component& c = components_[run.label];
      const int length = run.x1 - run.x0;
      c.area += length;
      c.filledSumX += static_cast<double>(length) * (run.x0 + run.x1) * 0.5;
      c.filledSumY += static_cast<double>(length) * (y + 0.5);
      c.minX = std::min(c.minX, run.x0);
      c.maxX = std::max(c.maxX, run.x1 - 1);
      c.maxY = y;
    }
    // The row's first and last runs lie on the border, and the first and last rows' all.
    if (y == 0 || y == height_ - 1) {
      for (int i = rowStart_[y]; i < rowStart_[y + 1]; ++i) components_[runs_[i].label].border = true;
    } else {
      components_[runs_[rowStart_[y]].label].border = true;
      components_[runs_[rowStart_[y + 1] - 1].label].border = true;
    }
  }

  for (Component& c : components_) {
    c.filledArea = c.area;
    if (c.border) c.parent = -1;
  }
  for (size_t i = components_.size(); i-- > 0;) {
    const Component& c = components_[i];
    if (c.parent < 0) continue;
    Component& p = components_[c.parent];
    p.filledArea += c.filledArea;
    p.filledSumX += c.filledSumX;
    p.filledSumY += c.filledSumY;
  }
}

std::vector<int> RunComponents::whiteCornerGroups() const {
  std::vector<int> group(components_.size());
  for (size_t i = 0; i < group.size(); ++i) group[i] = static_cast<int>(i);
  // Runs alternate in colour, so two white runs of neighbouring rows that meet only at a
  // corner are one that ends where the other starts.
  for (int y = 1; y < height_; ++y) {
    const std::span<const Run> above = row(y - 1), here = row(y);
    size_t j = 0;
    for (const Run& b : here) {
      if (components_[b.label].black) continue;
      while (j < above.size() && above[j].x1 < b.x0) ++j;
      for (size_t k = j; k < above.size() && above[k].x0 <= b.x1; ++k) {
        const Run& a = above[k];
        if (components_[a.label].black || (a.x1 != b.x0 && a.x0 != b.x1)) continue;
        unite(group, a.label, b.label);
      }
    }
  }
  for (size_t i = 0; i < group.size(); ++i) group[i] = findRoot(group, static_cast<int>(i));
  return group;
}

}  // namespace quillon
