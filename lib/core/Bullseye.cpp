#include "core/Bullseye.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <bit>
#include <cstdint>
#include <utility>

namespace quillon {

// The most rings a shape may ask for.
constexpr int kMaxRings = 8;

namespace {

// Runs are accepted when within this factor of the expected width either way: blur and
// thresholding widen one colour at the other's cost, and perspective stretches one side.
constexpr double kTolerance = 1.75;

// Runs of a pixel or two are also a pixel off by where the line meets the pixel grid.
bool Near(double width, double expected) {
  return (width + 1) * kTolerance >= expected && width <= expected * kTolerance + 1;
}

// Whether runs[0 .. 2 rings + 2] (outer, rings, centre, rings, outer) fit the shape; the
// ring width when they do, else 0. Along rows and columns a run of one pixel is allowed once:
// thresholding shifts an edge by a pixel, but a line of such runs is pixel noise, which
// otherwise fits rings of a pixel or two everywhere.
double Matches(const int* runs, const BullseyeShape& shape, bool axis) {
  const int k = shape.rings;
  int sum = 0;
  int single = 0;
  for (int i = 1; i <= 2 * k + 1; ++i) single += runs[i] == 1;
  if (axis && single > 1) return 0;
  for (int i = 1; i <= k; ++i) sum += runs[i] + runs[k + 1 + i];
  const double ring = static_cast<double>(sum) / (2 * k);
  if (ring < 1) return 0;
  if (!Near(runs[k + 1], ring * shape.centreWidth)) return 0;
  for (int i = 1; i <= k; ++i)
    if (!Near(runs[i], ring) || !Near(runs[k + 1 + i], ring)) return 0;
  // The outer runs are at least half a ring: beyond them anything may follow.
  if (runs[0] * 2 < ring || runs[2 * k + 2] * 2 < ring) return 0;
  return ring;
}

bool Dark(const TBitMatrix& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.GetBit(x, y);
}

// Runs from (x, y) along (dx, dy): the part of the centre run, then up to `count` more, each
// at most maxRun long (the last one cut there); how many were gathered after the centre's.
int RunsFrom(const TBitMatrix& image, int x, int y, int dx, int dy, int count, int maxRun,
             int* runs) {
  bool colour = Dark(image, x, y);
  int index = 0;
  runs[0] = 0;
  for (;; x += dx, y += dy) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return index;
    if (image.GetBit(x, y) != colour) {
      colour = !colour;
      if (++index > count) return count;
      runs[index] = 0;
    }
    if (++runs[index] > maxRun) return index;
  }
}

// The bullseye along the line through (x, y) in direction (dx, dy): the ring width in pixels
// of a step (0 when it does not fit), the centre run's middle as an offset in steps from
// (x, y), and how many runs beyond the shape's outer one continue as rings on both sides.
struct LineFit {
  double ring = 0;
  double offset = 0;
  int moreRings = 0;
  double centreError = 0;  // |log| of the centre run's width over the shape's
};
LineFit CheckLine(const TBitMatrix& image, int x, int y, int dx, int dy, const BullseyeShape& shape,
                  bool darkCentre, int maxRun) {
  LineFit fit;
  if (Dark(image, x, y) != darkCentre) return fit;
  constexpr int kMore = 3;
  const int k = std::min(shape.rings, kMaxRings);
  std::array<int, kMaxRings + kMore + 2> forward{}, backward{};
  const int ahead = RunsFrom(image, x, y, dx, dy, k + 1 + kMore, maxRun, forward.data());
  const int behind = RunsFrom(image, x, y, -dx, -dy, k + 1 + kMore, maxRun, backward.data());
  if (ahead < k + 1 || behind < k + 1) return fit;
  std::array<int, 2 * kMaxRings + 3> runs{};
  for (int i = 0; i <= k; ++i) runs[static_cast<size_t>(i)] = backward[static_cast<size_t>(k + 1 - i)];
  runs[static_cast<size_t>(k + 1)] = forward[0] + backward[0] - 1;
  for (int i = 1; i <= k + 1; ++i) runs[static_cast<size_t>(k + 1 + i)] = forward[static_cast<size_t>(i)];
  fit.offset = (forward[0] - backward[0]) / 2.0;
  fit.ring = Matches(runs.data(), shape, dx == 0 || dy == 0);
  if (fit.ring > 0) fit.centreError = std::abs(std::log(runs[static_cast<size_t>(k + 1)] / (fit.ring * shape.centreWidth)));
  // Only a run that ended before the last one gathered has its full width.
  for (int i = k + 1; fit.ring > 0 && i < std::min(ahead, behind); ++i) {
    if (!Near(forward[static_cast<size_t>(i)], fit.ring) || !Near(backward[static_cast<size_t>(i)], fit.ring)) break;
    ++fit.moreRings;
  }
  return fit;
}

}  // namespace

namespace {

// The search for one shape, fed the runs of the rows one at a time.
class ShapeSearch {
 public:
  // The most rings a shape may have, and the longest window of runs it looks at.
  static constexpr int kMaxWindow = 2 * kMaxRings + 3;

  ShapeSearch(const TBitMatrix& image, const BullseyeShape& shape, int rowStep)
      : image_(image),
        shape_(shape),
        k_(shape.rings),
        window_(2 * shape.rings + 3),
        rowStep_(rowStep),
        cellSize_(16 * rowStep),
        columns_((image.width() + cellSize_ - 1) / cellSize_),
        cellRows_((image.height() + cellSize_ - 1) / cellSize_),
        cells_(static_cast<size_t>(columns_) * static_cast<size_t>(cellRows_)) {}

  bool Valid() const { return k_ >= 1 && window_ <= kMaxWindow; }

  int Window() const { return window_; }
  // The bits of a row's one-pixel run history (bit i: the run i runs back was one pixel) that
  // stand for the rings and the centre of this shape's window.
  uint32_t InnerRuns() const { return ((uint32_t{1} << (window_ - 1)) - 1) & ~uint32_t{1}; }

  // The run ending at end of row y has just been added: last[window - 1] is it (it need not
  // have ended), last[0 .. window - 2] the ones before; count runs so far in the row; colour
  // the run's; singles the one-pixel runs of the history among the rings and the centre.
  void OnRun(const int* last, int count, bool colour, int end, int y, uint32_t singles) {
    // Most rows of pixel noise are rejected on the one-pixel runs alone.
    if (count < window_ || (singles & (singles - 1)) != 0) return;
    // The centre run is window - k - 2 runs back.
    const bool centreColour = ((k_ + 1) % 2 == 0) == colour;
    if (centreColour != shape_.darkCentre && !shape_.eitherCentre) return;
    const double rowRing = Matches(last, shape_, true);
    if (rowRing > 0) Check(last, centreColour, rowRing, end, y);
  }

  std::vector<Bullseye> Take(int limit) &&;

 private:
  struct Candidate {
    Bullseye eye;
    int rows;
    int next;  // the candidate found before it in its cell, or -1
    double centreError;  // the mean over its four lines
  };
  // The image in square cells: the candidates whose centres lie in each (chained from the
  // last one found), so a row match looks for a known one among its neighbours only, and how
  // many row matches centred there failed on the other lines. Past kMaxFailed a cell is taken
  // for texture and its row matches go unchecked; a bullseye's own square holds no row match
  // but at its centre, so only the part of a cell outside it can use up the cell's trials.
  struct Cell {
    int last = -1;
    int failed = 0;
  };
  static constexpr int kMaxFailed = 24;

  Cell& CellAt(int x, int y) {
    return cells_[static_cast<size_t>(std::clamp(y / cellSize_, 0, cellRows_ - 1)) * static_cast<size_t>(columns_) +
                  static_cast<size_t>(std::clamp(x / cellSize_, 0, columns_ - 1))];
  }

  void Check(const int* runs, bool centreColour, double rowRing, int end, int y);

  const TBitMatrix& image_;
  BullseyeShape shape_;
  int k_, window_, rowStep_, cellSize_, columns_, cellRows_;
  std::vector<Cell> cells_;
  std::vector<Candidate> found_;
  double widestRing_ = 0;
};

void ShapeSearch::Check(const int* runs, bool centreColour, double rowRing, int end, int y) {
  const int k = k_, window = window_, width = image_.width();
  const BullseyeShape& shape = shape_;
  // Runs across the other lines are at most twice the row's rings (a turned square
  // crossed by diagonal steps) and a tolerance on that; longer ones end the walk.
  const int maxRun = static_cast<int>(rowRing * std::max(1.0, shape.centreWidth) * 2 * kTolerance) + 2;
  int centreStart = end;
  for (int i = 0; i < k + 2; ++i) centreStart -= runs[window - 1 - i];
  const int cx = centreStart + runs[k + 1] / 2;
  // Rows through a known candidate's centre run have the run's middle within a ring
  // of its centre across and along; no candidate's rings are wider than widestRing.
  bool known = false;
  const double centreReach = std::max(1.0, shape.centreWidth) + 1;
  const int across = static_cast<int>(widestRing_) + 1;
  const int along = static_cast<int>(widestRing_ * centreReach) + rowStep_ + 1;
  for (int cy = std::max(0, y - along) / cellSize_; !known && cy <= std::min(image_.height() - 1, y + along) / cellSize_; ++cy)
    for (int cxCell = std::max(0, cx - across) / cellSize_; !known && cxCell <= std::min(width - 1, cx + across) / cellSize_; ++cxCell)
      for (int i = cells_[static_cast<size_t>(cy) * static_cast<size_t>(columns_) + static_cast<size_t>(cxCell)].last; i >= 0;
           i = found_[static_cast<size_t>(i)].next) {
        Candidate& c = found_[static_cast<size_t>(i)];
        if (c.eye.darkCentre == centreColour && std::abs(c.eye.centre.x - cx) < c.eye.ringWidth &&
            std::abs(c.eye.centre.y - y) < c.eye.ringWidth * centreReach + rowStep_) {
          known = true;
          ++c.rows;
          break;
        }
      }
  Cell& here = CellAt(cx, y);
  if (known || here.failed >= kMaxFailed) return;
  bool confirmed = false;
  const LineFit vertical = CheckLine(image_, cx, y, 0, 1, shape, centreColour, maxRun);
  if (vertical.ring > 0) {
    const int cy = y + static_cast<int>(std::lround(vertical.offset));
    const LineFit horizontal = CheckLine(image_, cx, cy, 1, 0, shape, centreColour, maxRun);
    const int fx = cx + static_cast<int>(std::lround(horizontal.offset));
    const LineFit d1 = CheckLine(image_, fx, cy, 1, 1, shape, centreColour, maxRun);
    const LineFit d2 = CheckLine(image_, fx, cy, 1, -1, shape, centreColour, maxRun);
    // The row and the column cross rings of one width, and so do the diagonals; the
    // two pairs differ by up to twice (a square turned by 45 degrees, in steps).
    auto alike = [](double a, double b, double factor) {
      return a > 0 && b > 0 && std::max(a, b) <= std::min(a, b) * factor + 1;
    };
    if (alike(horizontal.ring, vertical.ring, 1.6) && alike(d1.ring, d2.ring, 1.6) &&
        alike(horizontal.ring + vertical.ring, d1.ring + d2.ring, 2.4)) {
      const double ring = (horizontal.ring + vertical.ring + (d1.ring + d2.ring) * std::sqrt(0.5)) / 4;
      const int more = std::min({horizontal.moreRings, vertical.moreRings, d1.moreRings, d2.moreRings});
      Cell& home = CellAt(fx, cy);
      const double centreError =
          (horizontal.centreError + vertical.centreError + d1.centreError + d2.centreError) / 4;
      found_.push_back({{{fx + 0.5, cy + 0.5}, ring, more, centreColour}, 1, home.last, centreError});
      home.last = static_cast<int>(found_.size()) - 1;
      widestRing_ = std::max(widestRing_, ring);
      confirmed = true;
    }
  }
  if (!confirmed) ++here.failed;
}

std::vector<Bullseye> ShapeSearch::Take(int limit) && {
  const int k = k_;
  // More rings than the shape asks for are rarer by chance than more rows.
  std::stable_sort(found_.begin(), found_.end(), [](const Candidate& a, const Candidate& b) {
    return a.eye.moreRings != b.eye.moreRings ? a.eye.moreRings > b.eye.moreRings : a.rows > b.rows;
  });
  // Row matches across a bullseye's rings may confirm as candidates of their own, with a ring
  // taken for the centre; of those of a centre colour within one's rings' reach, the one whose
  // centre is clearly the likest the shape's stands for them, else the first.
  std::vector<const Candidate*> kept;
  for (const Candidate& c : found_) {
    if (static_cast<int>(kept.size()) >= limit) break;
    auto shadow = std::find_if(kept.begin(), kept.end(), [&](const Candidate* e) {
      const double reach = std::max(e->eye.ringWidth, c.eye.ringWidth) * 2 * k;
      return e->eye.darkCentre == c.eye.darkCentre && std::abs(e->eye.centre.x - c.eye.centre.x) < reach &&
             std::abs(e->eye.centre.y - c.eye.centre.y) < reach;
    });
    if (shadow == kept.end())
      kept.push_back(&c);
    else if (c.centreError < (*shadow)->centreError - 0.15)
      *shadow = &c;
  }
  std::vector<Bullseye> eyes;
  for (const Candidate* c : kept) eyes.push_back(c->eye);
  return eyes;
}

}  // namespace

std::vector<std::vector<Bullseye>> FindBullseyes(const TBitMatrix& image,
                                                 std::span<const BullseyeQuery> queries) {
  std::vector<std::vector<Bullseye>> eyes(queries.size());
  if (image.width() < 1 || image.height() < 1) return eyes;
  // Every row of small images, whose bullseyes may have centres a pixel or two high; up to
  // every third of large ones, where symbols that small are rare.
  const int rowStep = std::clamp(image.height() / 800, 1, 3);
  std::vector<ShapeSearch> searches;
  std::vector<size_t> asked;  // the query of each search
  for (size_t i = 0; i < queries.size(); ++i) {
    ShapeSearch search(image, queries[i].shape, rowStep);
    if (!search.Valid()) continue;
    searches.push_back(std::move(search));
    asked.push_back(i);
  }
  if (searches.empty()) return eyes;
  // A window's inner runs hold a shorter one's: where the shortest window has two one-pixel
  // runs among them, every longer one has too.
  const uint32_t shortest =
      std::min_element(searches.begin(), searches.end(), [](const ShapeSearch& a, const ShapeSearch& b) {
        return a.Window() < b.Window();
      })->InnerRuns();
  constexpr int kWindow = ShapeSearch::kMaxWindow;
  // The row's runs so far from slot kWindow - 1 on, the slots before them zero; moved back
  // to the start as the buffer fills, so that the last kWindow runs always lie in a row.
  constexpr int kSlots = 512;
  std::array<int, kSlots> runs{};
  const int width = image.width();
  const int rowWords = (width + 31) / 32;
  for (int y = 0; y < image.height(); y += rowStep) {
    std::fill(runs.begin(), runs.begin() + kWindow, 0);
    int last = kWindow - 2;
    int count = 0;
    uint32_t singles = 0;  // bit i: the run i runs back is one pixel wide
    int start = 0;
    const uint32_t* words = image.rowWords(y);
    bool colour = (words[0] & 1) != 0;
    auto add = [&](int end) {
      if (last + 1 == kSlots) {
        std::copy(runs.end() - (kWindow - 1), runs.end(), runs.begin());
        last = kWindow - 2;
      }
      const int run = end - start;
      runs[static_cast<size_t>(++last)] = run;
      ++count;
      singles = (singles << 1) | (run == 1);
      const uint32_t inner = singles & shortest;
      if ((inner & (inner - 1)) == 0)
        for (ShapeSearch& search : searches)
          search.OnRun(runs.data() + last + 1 - search.Window(), count, colour, end, y,
                       singles & search.InnerRuns());
      start = end;
      colour = !colour;
    };
    // The run ends are where a pixel differs from the one before it: bit j of a word's
    // transitions is pixel 32 i + j against pixel 32 i + j - 1.
    uint32_t carry = words[0] & 1;
    for (int i = 0; i < rowWords; ++i) {
      const uint32_t word = words[i];
      uint32_t transitions = word ^ ((word << 1) | carry);
      carry = word >> 31;
      while (transitions != 0) {
        const int end = i * 32 + std::countr_zero(transitions);
        if (end >= width) break;
        transitions &= transitions - 1;
        add(end);
      }
    }
    add(width);
  }
  for (size_t i = 0; i < searches.size(); ++i)
    eyes[asked[i]] = std::move(searches[i]).Take(queries[asked[i]].limit);
  return eyes;
}

std::vector<Bullseye> FindBullseyes(const TBitMatrix& image, const BullseyeShape& shape, int limit) {
  const BullseyeQuery query{shape, limit};
  return std::move(FindBullseyes(image, std::span<const BullseyeQuery>(&query, 1)).front());
}

std::vector<std::vector<std::optional<PointF>>> RingBoundaries(const TBitMatrix& image,
                                                               const Bullseye& eye,
                                                               int boundaries, int rays) {
  std::vector<std::vector<std::optional<PointF>>> crossings(
      static_cast<size_t>(boundaries), std::vector<std::optional<PointF>>(static_cast<size_t>(rays)));
  const double speck = eye.ringWidth / 3;
  const double longest = eye.ringWidth * 3 * std::sqrt(2.0);
  for (int i = 0; i < rays; ++i) {
    const double angle = 2 * M_PI * i / rays;
    const PointF step{0.5 * std::cos(angle), 0.5 * std::sin(angle)};
    PointF p = eye.centre;
    // The colour of the run being crossed and where it started; a change is taken once the
    // new colour has lasted a speck's length.
    bool colour = Dark(image, static_cast<int>(p.x), static_cast<int>(p.y));
    double runStart = 0;
    double change = -1;  // where the new colour began; -1 while none is seen
    int k = 0;
    for (double t = 0; k < boundaries; t += 0.5, p = p + step) {
      if (p.x < 0 || p.y < 0 || p.x >= image.width() || p.y >= image.height()) break;
      const bool dark = image.GetBit(static_cast<int>(p.x), static_cast<int>(p.y));
      if (dark == colour) {
        change = -1;
        if (t - runStart > longest) break;
        continue;
      }
      if (change < 0) change = t;
      if (t - change + 0.5 < speck) continue;
      const double at = change - 0.25;
      crossings[static_cast<size_t>(k)][static_cast<size_t>(i)] =
          eye.centre + PointF{at * 2 * step.x, at * 2 * step.y};
      ++k;
      colour = dark;
      runStart = change;
      change = -1;
    }
  }
  return crossings;
}

}  // namespace quillon
